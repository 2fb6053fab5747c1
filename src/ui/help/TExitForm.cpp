#include "ui/help/TExitForm.h"

#include "ui/help/DialogLook.h"

namespace vorel::ui {

TExitForm::TExitForm(settings::RunState& run, QWidget* parent) : TAnswerForm(run, parent), ExitLabel(this) {
  setWindowTitle(QStringLiteral("Exit"));
  ExitLabel.setText(QStringLiteral("Exit Vorel"));
  ExitLabel.setAlignment(Qt::AlignCenter);
  FButtonRow.addStretch();
  FButtonRow.addWidget(&OkBitBtn);
  FButtonRow.addWidget(&CancelBitBtn);
  FButtonRow.addStretch();
  FLayout.addWidget(&ExitLabel, 1);
  FLayout.addLayout(&FButtonRow);
  FixDialogSize(*this, {274, 101});
}

// Cancel gets the focus so that a hasty Enter keeps the program running.
void TExitForm::FormActivate() { CancelBitBtn.setFocus(); }

}  // namespace vorel::ui
