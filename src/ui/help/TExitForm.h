#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/KeyerSettings.h"

namespace vorel::ui {

// Asks whether to leave the program. Cancel (also Enter and Escape, as
// Cancel has the focus) sets RunState::DialogCancelled; OK and the close
// command leave it false.
class TExitForm : public QDialog {
 public:
  explicit TExitForm(settings::RunState& run, QWidget* parent = nullptr);

 private:
  QVBoxLayout FLayout;
  QHBoxLayout FButtonRow;  // after FLayout: it must go first, FLayout does not own it then

 public:
  QLabel ExitLabel;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormActivate();
  void CancelBitBtnClick();

  settings::RunState& FRun;
};

}  // namespace vorel::ui
