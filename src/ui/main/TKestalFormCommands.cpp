// The main window's commands: the port dialog, the start commands with their
// checks, text editing and exit.
#include "settings/Cycle.h"
#include "ui/main/TKestalForm.h"

namespace vorel::ui {

void TKestalForm::SetupComClick() {
  FWindows.ShowWindow(ProgramWindow::Com);
  // The dialog opens and releases ports itself. An LPT port enables Start
  // whether or not it opened.
  if (FSettings.PortNumber == 20 || FSettings.PortNumber == 21) {
    FPort.SelectLptBase(FSettings.PortNumber == 21 ? 2 : 1);
    SetStartEnabled(true);
  } else {
    SetStartEnabled(FRun.PortOpen);
  }
}

void TKestalForm::ShowError(const QString& text) {
  FMessages.ShowMessageBox(QStringLiteral("Error"), text, transmit::ButtonFaceColor(), false);
}

bool TKestalForm::DfcwGapCheck() {
  if (!FSettings.DfcwMode || FSettings.KeyGapMs < FSettings.DotLengthMs) return true;
  ShowError(QStringLiteral("DFCW : Dot length must exceed gap length"));
  return false;
}

bool TKestalForm::RepeatCheck() {
  if (!settings::RepeatTimeExceeded(FSettings)) return true;
  ShowError(QStringLiteral("Repeat function : Text duration (including start and stop id.) exceeds repeat time"));
  return false;
}

void TKestalForm::TransmitHidden() {
  FClockTimer.stop();
  hide();
  FWindows.ShowKeyForm();
  show();
  FClockTimer.start();
}

void TKestalForm::StartNowClick() {
  if (!DfcwGapCheck() || !RepeatCheck()) return;
  FRun.StartNow = true;
  FRun.KeyFormMode = 0;
  TransmitHidden();
}

void TKestalForm::StartLaterClick() {
  FWindows.ShowWindow(ProgramWindow::StartTime);
  if (FRun.DialogCancelled) return;
  if (!DfcwGapCheck() || !RepeatCheck()) return;
  FRun.StartNow = false;
  FRun.KeyFormMode = 0;
  TransmitHidden();
}

void TKestalForm::StartTestClick() {
  FRun.StartNow = true;
  FRun.KeyFormMode = 3;
  FWindows.ShowKeyForm();  // the main window stays, its clock running
}

void TKestalForm::StartQsoClick() {
  if (!DfcwGapCheck()) return;
  FRun.StartNow = true;
  FRun.KeyFormMode = 4;
  TransmitHidden();
}

void TKestalForm::StoreEditedText(int n, const QString& caption) {
  // The dialog puts its starting text back when cancelled, so this is the
  // unchanged text then. SetText cuts to 70 characters.
  FSettings.SetText(n, FWindows.EditText(caption, FSettings.Text(n).View()));
}

void TKestalForm::EditText(int n) { StoreEditedText(n, QStringLiteral("Change Text ") + QString::number(n)); }

void TKestalForm::EditIdText(int n, const QString& caption) {
  FRun.EditingIdText = true;
  StoreEditedText(n, caption);
  FRun.EditingIdText = false;
}

void TKestalForm::Exit1Click() {
  FWindows.ShowWindow(ProgramWindow::Exit);
  if (!FRun.DialogCancelled) close();
}

}  // namespace vorel::ui
