#pragma once

#include <QLabel>
#include <QPushButton>

#include "transmit/IMessageBox.h"
#include "ui/help/TAnswerForm.h"

namespace vorel::ui {

// The program's one message window, reused for every error, warning and
// confirmation. The answer is left in RunState::DialogCancelled.
class TMsgForm : public TAnswerForm, public transmit::IMessageBox {
 public:
  explicit TMsgForm(settings::RunState& run, QWidget* parent = nullptr);

  // Shows text under caption on color (invalid = button face), modally;
  // with withCancel OK and Cancel, otherwise one centred OK.
  void ShowMessageBox(const QString& caption, const QString& text, const QColor& color,
                      bool withCancel) override;

  QLabel MsgLabel;
  QPushButton Ok2BitBtn;

 protected:
  void FormActivate() override;
};

}  // namespace vorel::ui
