#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/KeyerSettings.h"

namespace vorel::ui {

// A window that answers its caller through RunState::DialogCancelled: cleared
// when it opens, set by Cancel. OK and the close command leave it false;
// Escape presses Cancel while Cancel is shown.
class TAnswerForm : public QDialog {
 public:
  explicit TAnswerForm(settings::RunState& run, QWidget* parent = nullptr);

 protected:
  QVBoxLayout FLayout;
  QHBoxLayout FButtonRow;  // after FLayout: it must go first, FLayout does not own it then

 public:
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // What the window does on opening besides clearing the answer (the focus).
  virtual void FormActivate() = 0;

  settings::RunState& FRun;

 private:
  void CancelBitBtnClick();
};

}  // namespace vorel::ui
