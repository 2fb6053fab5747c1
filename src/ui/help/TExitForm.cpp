#include "ui/help/TExitForm.h"

#include "ui/help/DialogLook.h"

namespace vorel::ui {

TExitForm::TExitForm(settings::RunState& run, QWidget* parent)
    : QDialog(parent), FLayout(this), ExitLabel(this), OkBitBtn(this), CancelBitBtn(this), FRun(run) {
  setWindowTitle(QStringLiteral("Exit"));
  ExitLabel.setText(QStringLiteral("Exit Vorel"));
  ExitLabel.setAlignment(Qt::AlignCenter);
  SetUpBitBtn(OkBitBtn, BitBtnKind::Ok);
  SetUpBitBtn(CancelBitBtn, BitBtnKind::Cancel);
  FButtonRow.addStretch();
  FButtonRow.addWidget(&OkBitBtn);
  FButtonRow.addWidget(&CancelBitBtn);
  FButtonRow.addStretch();
  FLayout.addWidget(&ExitLabel, 1);
  FLayout.addLayout(&FButtonRow);
  connect(&OkBitBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(&CancelBitBtn, &QPushButton::clicked, this, &TExitForm::CancelBitBtnClick);
  FixDialogSize(*this, {274, 101});
}

void TExitForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TExitForm::keyPressEvent(QKeyEvent* event) {
  if (!PressCancelOnEscape(*event, CancelBitBtn)) QDialog::keyPressEvent(event);
}

// Cancel gets the focus so that a hasty Enter keeps the program running.
void TExitForm::FormActivate() {
  CancelBitBtn.setFocus();
  FRun.DialogCancelled = false;
}

void TExitForm::CancelBitBtnClick() {
  FRun.DialogCancelled = true;
  reject();
}

}  // namespace vorel::ui
