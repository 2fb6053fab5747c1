/*
 * Runs a question window whose answer is a flag in the caller's RunState, which must outlive the
 * window.
 */
#include "ui/help/TAnswerForm.h"

#include "ui/help/DialogLook.h"

namespace vorel::ui {

TAnswerForm::TAnswerForm(settings::RunState& run, QWidget* parent)
    : QDialog(parent), FLayout(this), OkBitBtn(this), CancelBitBtn(this), FRun(run) {
  SetUpBitBtn(OkBitBtn, BitBtnKind::Ok);
  SetUpBitBtn(CancelBitBtn, BitBtnKind::Cancel);
  connect(&OkBitBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(&CancelBitBtn, &QPushButton::clicked, this, &TAnswerForm::CancelBitBtnClick);
}

void TAnswerForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Cleared at each showing, before the derived window's FormActivate, so no earlier answer
  // remains.
  FRun.DialogCancelled = false;
  FormActivate();
}

void TAnswerForm::keyPressEvent(QKeyEvent* event) {
  // QDialog would reject on Escape without setting the flag, so Cancel gets the key first.
  if (!PressCancelOnEscape(*event, CancelBitBtn)) QDialog::keyPressEvent(event);
}

void TAnswerForm::CancelBitBtnClick() {
  FRun.DialogCancelled = true;
  reject();
}

}  // namespace vorel::ui
