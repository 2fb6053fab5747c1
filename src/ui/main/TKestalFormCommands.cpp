// The main window's commands: the port dialog, the start commands with their
// checks, text editing and exit.
#include <QStringList>
#include <optional>

#include "engine/StartChecks.h"
#include "settings/AudioConfig.h"
#include "settings/ClockConfig.h"
#include "timetable/TimetableChecks.h"
#include "timetable/TimetableReader.h"
#include "transmit/ClockQuestion.h"
#include "transmit/Latin1.h"
#include "ui/main/TKestalForm.h"


namespace vorel::ui {

void TKestalForm::SetupComClick() {
  FWindows.ShowWindow(ProgramWindow::Com);
  // The dialog opens and releases ports itself. Start only with a port that
  // opened: a start on a port that did not would key nothing and report it lost.
  SetStartEnabled(FRun.PortOpen);
  if (FRun.PortOpen) LinesBack();
}

void TKestalForm::ShowError(const QString& text) {
  FMessages.ShowMessageBox(QStringLiteral("Error"), text, transmit::ButtonFaceColor(), false);
}

std::string TKestalForm::SoundCardRefusal() const {
  if (!settings::ReadAudioConfig(FSide).Enabled()) return {};
  return settings::AudioRefusal((FFolder / settings::SideConfigFileName).string(), FSide);
}

bool TKestalForm::StartChecks(bool withRepeatCheck) {
  const std::optional<std::string_view> refusal = engine::StartRefusal(FSettings, withRepeatCheck);
  if (refusal) ShowError(transmit::FromLatin1(*refusal));
  if (refusal) return false;
  const std::string audio = SoundCardRefusal();
  if (!audio.empty()) ShowError(QString::fromStdString(audio));
  return audio.empty();
}

bool TKestalForm::ClockGoodEnoughFor(bool startNow) {
  if (!settings::StartsOnTimeOfDay(FSettings, startNow)) return true;
  return transmit::StartOnThisClock(this, FClockHealth.Read());
}

void TKestalForm::SetupSyncClick() {
  FWindows.ShowWindow(ProgramWindow::Sync);
  ApplyClockChoice();  // the dialog may have changed [clock] time=
}

void TKestalForm::TransmitHidden(const std::function<void()>& show) {
  FailureLabel.hide();  // an earlier failure was seen; this transmission has its own
  FClockTimer.stop();
  hide();
  show();
  this->show();
  FClockTimer.start();
}

void TKestalForm::StartNowClick() {
  // While the timetable is on, it is what the beacon sends; an enabled= that
  // says neither leaves unknown which is meant, so nothing starts.
  const timetable::TimetableChoice choice = timetable::ReadTimetableChoice(FSide);
  if (!choice.Problem.empty()) {
    ShowError(QString::fromStdString(choice.Problem));
    return;
  }
  if (choice.Enabled) {
    StartTimetableClick();
    return;
  }
  if (!StartChecks(true)) return;
  if (!ClockGoodEnoughFor(true)) return;
  FRun.StartNow = true;
  FRun.KeyFormMode = settings::KeyFormMode::Transmit;
  TransmitHidden([this] { FWindows.ShowKeyForm(); });
}

std::optional<timetable::Plan> TKestalForm::TimetableToSend() {
  const timetable::Timetable table = timetable::ReadTimetable(FSide, FFolder);
  timetable::Plan plan = timetable::PlanTimetable(table, FSettings, FSide);
  const timetable::TimetableCheck check = timetable::CheckTimetable(table, plan);
  std::vector<std::string> refusals = check.Refusals;
  if (std::string audio = SoundCardRefusal(); !audio.empty()) refusals.push_back(std::move(audio));
  if (refusals.empty()) return plan;
  QStringList said;
  for (const std::string& refusal : refusals) said << QString::fromStdString(refusal);
  ShowError(said.join('\n'));
  return std::nullopt;
}

void TKestalForm::StartTimetableClick() {
  const std::optional<timetable::Plan> plan = TimetableToSend();
  if (!plan) return;
  // Every slot starts on its instant of UTC.
  if (!transmit::StartOnThisClock(this, FClockHealth.Read())) return;
  FRun.StartNow = true;
  FRun.KeyFormMode = settings::KeyFormMode::Transmit;
  TransmitHidden([this, &plan] { FWindows.ShowTimetable(*plan); });
}

void TKestalForm::StartLaterClick() {
  FWindows.ShowWindow(ProgramWindow::StartTime);
  if (FRun.DialogCancelled) return;
  if (!StartChecks(true)) return;
  if (!ClockGoodEnoughFor(false)) return;
  FRun.StartNow = false;
  FRun.KeyFormMode = settings::KeyFormMode::Transmit;
  TransmitHidden([this] { FWindows.ShowKeyForm(); });
}

void TKestalForm::StartTestClick() {
  FRun.StartNow = true;
  FRun.KeyFormMode = settings::KeyFormMode::Test;
  FWindows.ShowKeyForm();  // the main window stays, its clock running
}

void TKestalForm::StartQsoClick() {
  if (!StartChecks(false)) return;
  // Each QSO line waits for the next synchronisation instant.
  if (!ClockGoodEnoughFor(true)) return;
  FRun.StartNow = true;
  FRun.KeyFormMode = settings::KeyFormMode::Qso;
  TransmitHidden([this] { FWindows.ShowKeyForm(); });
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
