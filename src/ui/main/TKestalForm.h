#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QShortcut>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "hw/ClockHealth.h"
#include "hw/IClock.h"
#include "hw/PhaseLockedTimer.h"
#include "settings/KeyerSettings.h"
#include "settings/SettingsFile.h"
#include "settings/SideConfig.h"
#include "timetable/TimetablePlan.h"
#include "transmit/IMessageBox.h"
#include "ui/help/SvgPicture.h"
#include "ui/main/IProgramWindows.h"
#include "ui/main/SettingsPaths.h"
#include "ui/main/MenuLetterGuard.h"

namespace vorel::ui {

// The main window, KestalForm: the logo under the menu, the clock in the
// title and, at the foot, beside the time, how far it can be trusted.
// Creating it loads the settings; its first activation opens the
// configured port; its menu offers every dialog, checks the settings before a
// transmission and hands it to the transmission window; closing it releases
// the port and saves the settings, and the program ends.
class TKestalForm : public QMainWindow {
  Q_OBJECT

 public:
  // paths: VOREL.SET and vorel.ini's folder (see ChooseSettingsLocation); the folder is made at the first save.
  TKestalForm(settings::KeyerSettings& settings, settings::RunState& run, settings::SettingsFile& file,
              settings::SideConfig& side, SettingsPaths paths, hw::IClock& clock,
              hw::IClockHealth& clockHealth, transmit::IMessageBox& messages, IProgramWindows& windows,
              QWidget* parent = nullptr);

  // Setup menu.
  void SetupComClick();
  void SetupSpeedClick() { FWindows.ShowWindow(ProgramWindow::Speed); }
  void SetupTextClick() { FWindows.ShowWindow(ProgramWindow::SelText); }
  void SetupRepeatClick() { FWindows.ShowWindow(ProgramWindow::Repeat); }
  void SetupQskClick() { FWindows.ShowWindow(ProgramWindow::Qsk); }
  void SetupModeClick() { FWindows.ShowWindow(ProgramWindow::Ratio); }
  void SetupWarnClick() { FWindows.ShowWindow(ProgramWindow::Warn); }
  void SetupSoundClick() { FWindows.ShowWindow(ProgramWindow::Tone); }
  void SetupDfcwClick() { FWindows.ShowWindow(ProgramWindow::Fsk); }
  void SetupIdClick() { FWindows.ShowWindow(ProgramWindow::CwId); }
  void SetupSyncClick();
  void SetupAudioClick() { FWindows.ShowWindow(ProgramWindow::Audio); }
  void SetupDigitalClick() { FWindows.ShowWindow(ProgramWindow::Digital); }
  void SetupTimetableClick() { FWindows.ShowWindow(ProgramWindow::Timetable); }
  // Text menu: texts 1 to 10, then the two identification texts.
  void Text11Click() { EditText(1); }
  void Text21Click() { EditText(2); }
  void Text31Click() { EditText(3); }
  void Text41Click() { EditText(4); }
  void Text51Click() { EditText(5); }
  void Text61Click() { EditText(6); }
  void Text71Click() { EditText(7); }
  void Text81Click() { EditText(8); }
  void Text91Click() { EditText(9); }
  void Text101Click() { EditText(10); }
  void TextStartClick() { EditIdText(11, QStringLiteral("Change Start ID")); }
  void TextStopClick() { EditIdText(12, QStringLiteral("Change Stop ID")); }
  // Start menu.
  void StartNowClick();
  void StartLaterClick();
  // The timetable of vorel.ini, slot after slot; Start > Now too while [timetable] enabled=1.
  void StartTimetableClick();
  void StartTestClick();
  void StartQsoClick();
  void StartPreviewClick() { FWindows.ShowWindow(ProgramWindow::Preview); }
  // Help menu.
  void CopyrightClick() { FWindows.ShowWindow(ProgramWindow::Copyright); }
  void AboutVorelClick() { FWindows.ShowWindow(ProgramWindow::About); }
  void ElectronicsClick() { FWindows.ShowWindow(ProgramWindow::Interface); }
  void MoreAboutClick() { FWindows.ShowWindow(ProgramWindow::MoreAbout); }
  // Exit, after the exit dialog's confirmation.
  void Exit1Click();

  // Once, when the window is first shown: says which settings file was
  // refused, then opens the configured port.
  void FormActivate();
  // Releases an open port, then saves the settings.
  void FormClose();
  void ClockTimerTimer();  // the title clock, the time and the clock's health at the foot
  void OpenMenuBar();      // F10

  // Writes VOREL.SET and vorel.ini into the folder, except one refused at
  // loading; false with the reason in error.
  bool SaveSettings(std::error_code& error);
  bool ClockTimerEnabled() const { return FClockTimer.isActive(); }
  bool StartEnabled() const;
  // The closing ran (by the close box or Exit): the program ends.
  bool HasClosed() const { return FClosed; }
  // A lost line, in red at the bottom of the window until the next transmission.
  void ShowLineFailure(const QString& message);
  // A port opened, or the lost lines are back: the failure line goes.
  void LinesBack();
  // Takes [clock] time= from vorel.ini: the captions, and the clock through UseUtcClock.
  void ApplyClockChoice();
  // Sets the machine's clock to UTC (true) or local time; the program wires it.
  std::function<void(bool utc)> UseUtcClock;
  // The foot of the window: a lost line across it, the time and its health under it.
  QWidget FootPanel;
  QGridLayout FootLayout;
  QLabel FailureLabel;
  QLabel TimeLabel;         // "14:21:30", "14:21:30 UTC"
  QLabel ClockHealthLabel;  // "clock synchronised, ±3 ms"; "clock NOT synchronised" in red

  QMenu SetupMenu;
  QMenu TextMenu;
  QMenu StartMenu;
  QMenu HelpMenu;
  SvgPicture VorelImage;

 signals:
  void Closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void BuildMenu();
  void AddItem(QMenu& menu, const char* caption, void (TKestalForm::*handler)());
  // Start enabled and hints off, or the other way round.
  void SetStartEnabled(bool enabled);
  // The DFCW gap check, and the repeat check when asked; false after an "Error" message.
  bool StartChecks(bool withRepeatCheck);
  // With the sound card on: every value of [audio] it cannot sound, named with its file; "" when none.
  std::string SoundCardRefusal() const;
  // A start on a time of day (a start time, a synchronisation) on a clock the
  // kernel says is not synchronised: true only when the user still wants it.
  bool ClockGoodEnoughFor(bool startNow);
  void ShowClockHealth();
  void ShowError(const QString& text);
  // A "Warning" for each settings file refused at loading, naming it and why.
  void ShowFileProblems();
  // vorel.ini was refused: the port opens at its default device only when
  // the user says so; false when not.
  bool DefaultDeviceAllowed();
  // VOREL.SET was refused for its size: asks whether the save at closing
  // writes over it (Cancel keeps it).
  void AskToReplaceRefusedSettingsFile();
  // Runs the transmission window (show) with the main window hidden and its clock stopped.
  void TransmitHidden(const std::function<void()>& show);
  // The timetable vorel.ini holds, planned on the settings, when nothing of it
  // is refused; else nothing, after an "Error" naming each refused slot.
  std::optional<timetable::Plan> TimetableToSend();
  void EditText(int n);
  void EditIdText(int n, const QString& caption);
  void StoreEditedText(int n, const QString& caption);

  settings::KeyerSettings& FSettings;
  settings::RunState& FRun;
  settings::SettingsFile& FFile;
  settings::SideConfig& FSide;
  std::filesystem::path FFolder;
  std::filesystem::path FSettingsPath;  // VOREL.SET, or the file --settings names
  hw::IClock& FClock;
  hw::IClockHealth& FClockHealth;
  transmit::IMessageBox& FMessages;
  IProgramWindows& FWindows;
  hw::PhaseLockedTimer FClockTimer;
  MenuLetterGuard FMenuGuard;  // no bare letter reaches the menu bar
  QShortcut FMenuKey{this};
  bool FShownBefore = false;
  bool FClosed = false;
};

}  // namespace vorel::ui
