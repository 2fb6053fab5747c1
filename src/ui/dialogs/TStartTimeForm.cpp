/*
 * Asks for the time of a delayed start and keeps it in the settings as text. OK stores the trimmed
 * entry first and validates the stored copy; Cancel restores the copy taken when the dialog was
 * shown. DialogCancelled tells the caller which of the two ended the dialog.
 */
#include "ui/dialogs/TStartTimeForm.h"

#include <QCloseEvent>

#include "core/TextConv.h"
#include "transmit/Latin1.h"

namespace vorel::ui {

TStartTimeForm::TStartTimeForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      StartLabel(QStringLiteral("Start time  (HHMMSS) :")),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Start Time"));
  StartEdit.setMaxLength(6);
  StartEdit.setToolTip(QStringLiteral("Enter start time (eg. : 14h21m30s = 142130)"));
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&StartLabel, 0, 0);
  Layout.addWidget(&StartEdit, 0, 1);
  Layout.addWidget(&ButtonBar(), 1, 0, 1, 2);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TStartTimeForm::FormActivate() {
  CloseAllowed = true;
  // Has to be taken before any OK, because even a refused one overwrites the setting.
  FSavedStartTime = FContext.Settings.StartTime;
  FContext.Run.DialogCancelled = false;
  StartEdit.setText(transmit::FromLatin1(FContext.Settings.StartTime.View()));
  StartEdit.setFocus();
  StartEdit.selectAll();  // typing replaces the old time
}

void TStartTimeForm::OkBitBtnClick() {
  FContext.Run.DialogCancelled = false;
  CloseAllowed = true;
  // Kept even when refused, until a later OK or Cancel replaces it.
  FContext.Settings.StartTime = core::TrimSpaces(FieldText(StartEdit));
  if (!core::IsValidStartTime(FContext.Settings.StartTime.View()))
    RefuseField(StartEdit, QStringLiteral("invalid start time"));
}

void TStartTimeForm::CancelBitBtnClick() {
  CloseAllowed = true;
  FContext.Settings.StartTime = FSavedStartTime;
  FContext.Run.DialogCancelled = true;
}

// Clicking Cancel restores the old time, sets DialogCancelled and allows the closing, so the base
// class's check is not needed here. The visibility test matters: Cancel on a dialog already closed
// by OK would put the old time back over the accepted one.
void TStartTimeForm::closeEvent(QCloseEvent* event) {
  // Also after a refused OK: Cancel always closes, and so does this.
  if (isVisible()) CancelBitBtn.click();
  event->accept();
}

}  // namespace vorel::ui
