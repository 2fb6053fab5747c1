#pragma once

// The message window for window tests: it records what a window showed and
// answers as told. The port and the tone are recorded by support/Recorders.h.

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/KeyerSettings.h"
#include "transmit/IMessageBox.h"

namespace vorel::testing {

// Records each message and answers it: Cancel when AnswerCancel is set.
class FakeMessageBox : public transmit::IMessageBox {
 public:
  struct Message {
    QString Caption, Text;
    QColor Color;
    bool WithCancel;
  };
  explicit FakeMessageBox(settings::RunState& run) : FRun(run) {}
  bool AnswerCancel = false;
  std::function<void()> OnShow;  // runs while the "window" is open
  std::vector<Message> Messages;

  void ShowMessageBox(const QString& caption, const QString& text, const QColor& color,
                      bool withCancel) override {
    Messages.push_back({caption, text, color, withCancel});
    FRun.DialogCancelled = false;
    if (OnShow) OnShow();
    if (withCancel && AnswerCancel) FRun.DialogCancelled = true;
  }

 private:
  settings::RunState& FRun;
};

}  // namespace vorel::testing
