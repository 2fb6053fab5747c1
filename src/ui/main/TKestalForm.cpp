#include "ui/main/TKestalForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <utility>

#include "core/TextConv.h"
#include "engine/Captions.h"
#include "service/SettingsFolder.h"
#include "settings/ClockConfig.h"
#include "settings/ModeConfig.h"
#include "settings/OutputConfig.h"
#include "transmit/Latin1.h"
#include "ui/help/Pictures.h"

namespace vorel::ui {

namespace {

// The title is rewritten on each tick, but the labels at the foot only when the time text changes.
constexpr int TickMs = 100;
// Two spaces before "port", as the program always had it.
const char* const StartHint = "a COM or LPT  port must be activated to enable Start";

}  // namespace

TKestalForm::TKestalForm(settings::KeyerSettings& settings, settings::RunState& run, settings::SettingsFile& file,
                         settings::SideConfig& side, SettingsPaths paths,
                         hw::IClock& clock, hw::IClockHealth& clockHealth, transmit::IMessageBox& messages,
                         IProgramWindows& windows, QWidget* parent)
    : QMainWindow(parent),
      // Alt and the underlined letter open a menu; within a menu the letter
      // alone picks an item. Start takes its A: T is the Text menu's.
      SetupMenu(QStringLiteral("&Setup")),
      TextMenu(QStringLiteral("&Text")),
      StartMenu(QStringLiteral("St&art")),
      HelpMenu(QStringLiteral("&Help")),
      VorelImage(LogoResource()),
      FSettings(settings),
      FRun(run),
      FFile(file),
      FSide(side),
      FFolder(std::move(paths.Folder)),
      FSettingsPath(std::move(paths.SettingsFile)),
      FClock(clock),
      FClockHealth(clockHealth),
      FMessages(messages),
      FWindows(windows),
      FClockTimer(clock),
      FMenuGuard(*menuBar(), VorelImage) {
  setObjectName(QStringLiteral("KestalForm"));
  setWindowIcon(VorelIcon());
  setCentralWidget(&VorelImage);  // the picture fills the client area
  // The picture holds the focus, so the menu bar can give it back when a
  // menu closes.
  VorelImage.setFocusPolicy(Qt::StrongFocus);
  VorelImage.setFocus(Qt::OtherFocusReason);
  BuildMenu();
  connect(&FClockTimer, &hw::PhaseLockedTimer::timeout, this, &TKestalForm::ClockTimerTimer);
  FormCreate();
}

void TKestalForm::BuildMenu() {
  QMenuBar& bar = *menuBar();
  bar.addMenu(&SetupMenu);
  AddItem(SetupMenu, "&Port", &TKestalForm::SetupComClick);
  AddItem(SetupMenu, "&Speed", &TKestalForm::SetupSpeedClick);
  AddItem(SetupMenu, "&Text", &TKestalForm::SetupTextClick);
  AddItem(SetupMenu, "&Repeat", &TKestalForm::SetupRepeatClick);
  AddItem(SetupMenu, "&QSK", &TKestalForm::SetupQskClick);
  AddItem(SetupMenu, "&Mode", &TKestalForm::SetupModeClick);
  AddItem(SetupMenu, "&Alarm", &TKestalForm::SetupWarnClick);
  AddItem(SetupMenu, "S&ound", &TKestalForm::SetupSoundClick);
  AddItem(SetupMenu, "&DFCW", &TKestalForm::SetupDfcwClick);
  AddItem(SetupMenu, "&CW ID", &TKestalForm::SetupIdClick);
  AddItem(SetupMenu, "S&ync.", &TKestalForm::SetupSyncClick);
  AddItem(SetupMenu, "A&udio", &TKestalForm::SetupAudioClick);
  AddItem(SetupMenu, "D&igital", &TKestalForm::SetupDigitalClick);
  AddItem(SetupMenu, "Tim&etable", &TKestalForm::SetupTimetableClick);

  bar.addMenu(&TextMenu);
  AddItem(TextMenu, "Text &1", &TKestalForm::Text11Click);
  AddItem(TextMenu, "Text &2", &TKestalForm::Text21Click);
  AddItem(TextMenu, "Text &3", &TKestalForm::Text31Click);
  AddItem(TextMenu, "Text &4", &TKestalForm::Text41Click);
  AddItem(TextMenu, "Text &5", &TKestalForm::Text51Click);
  AddItem(TextMenu, "Text &6", &TKestalForm::Text61Click);
  AddItem(TextMenu, "Text &7", &TKestalForm::Text71Click);
  AddItem(TextMenu, "Text &8", &TKestalForm::Text81Click);
  AddItem(TextMenu, "Text &9", &TKestalForm::Text91Click);
  AddItem(TextMenu, "Text 1&0", &TKestalForm::Text101Click);
  AddItem(TextMenu, "&Start ID", &TKestalForm::TextStartClick);
  AddItem(TextMenu, "S&top ID", &TKestalForm::TextStopClick);

  bar.addMenu(&StartMenu);
  AddItem(StartMenu, "&Now", &TKestalForm::StartNowClick);
  AddItem(StartMenu, "&Later", &TKestalForm::StartLaterClick);
  AddItem(StartMenu, "T&imetable", &TKestalForm::StartTimetableClick);
  AddItem(StartMenu, "&Test", &TKestalForm::StartTestClick);
  AddItem(StartMenu, "&QSO", &TKestalForm::StartQsoClick);
  AddItem(StartMenu, "&Preview", &TKestalForm::StartPreviewClick);

  bar.addMenu(&HelpMenu);
  AddItem(HelpMenu, "&Copyright", &TKestalForm::CopyrightClick);
  AddItem(HelpMenu, "&About Vorel", &TKestalForm::AboutVorelClick);
  AddItem(HelpMenu, "&Interface", &TKestalForm::ElectronicsClick);
  AddItem(HelpMenu, "&More about", &TKestalForm::MoreAboutClick);

  // Exit is a command on the menu bar itself.
  bar.addAction(QStringLiteral("E&xit"), this, &TKestalForm::Exit1Click);

  // F10 opens the menu bar on its first menu, as on other desktops; Qt's
  // Linux styles do not give it one.
  FMenuKey.setKey(Qt::Key_F10);
  connect(&FMenuKey, &QShortcut::activated, this, &TKestalForm::OpenMenuBar);
}

// Exit has no menu and Start may be disabled, so both are passed over; the first action that fits
// ends the search.
void TKestalForm::OpenMenuBar() {
  QMenuBar& bar = *menuBar();
  for (QAction* action : bar.actions()) {
    if (action->isEnabled() && action->menu() != nullptr) {
      bar.setFocus(Qt::ShortcutFocusReason);
      bar.setActiveAction(action);
      return;
    }
  }
}

void TKestalForm::AddItem(QMenu& menu, const char* caption, void (TKestalForm::*handler)()) {
  menu.addAction(QString::fromLatin1(caption), this, handler);
}

void TKestalForm::FormCreate() {
  resize(380, 350);
  FailureLabel.setObjectName(QStringLiteral("FailureLabel"));
  QPalette red = FailureLabel.palette();
  red.setColor(QPalette::WindowText, Qt::red);
  FailureLabel.setPalette(red);
  FailureLabel.setWordWrap(true);
  FailureLabel.hide();
  // The time and its health stay in sight at the foot, where the eye goes
  // before a start on a time of day; a lost line takes the whole width above them.
  TimeLabel.setObjectName(QStringLiteral("TimeLabel"));
  ClockHealthLabel.setObjectName(QStringLiteral("ClockHealthLabel"));
  FootLayout.setContentsMargins(0, 0, 0, 0);
  FootLayout.addWidget(&FailureLabel, 0, 0, 1, 3);
  FootLayout.addWidget(&TimeLabel, 1, 1);
  FootLayout.addWidget(&ClockHealthLabel, 1, 2);
  FootLayout.setColumnStretch(0, 1);
  FootLayout.setHorizontalSpacing(12);
  FootPanel.setLayout(&FootLayout);
  statusBar()->addWidget(&FootPanel, 1);
  SetStartEnabled(false);
  FSettings = settings::KeyerSettings{};
  FFile.Load(FSettingsPath, FSettings);
  settings::ApplyPortChoice(FSettings, FSide);
  settings::ApplyModeChoice(FSettings, FSide);
  ApplyClockChoice();
  FClockTimer.start(TickMs);
}

void TKestalForm::SetStartEnabled(bool enabled) {
  StartMenu.menuAction()->setEnabled(enabled);
  // The hint is shown exactly while Start is disabled.
  setToolTip(enabled ? QString() : QString::fromLatin1(StartHint));
}

// The menu action's own state is the only record, so there is no separate flag to keep in step.
bool TKestalForm::StartEnabled() const { return StartMenu.menuAction()->isEnabled(); }

void TKestalForm::ShowLineFailure(const QString& message) {
  FailureLabel.setText(message);
  FailureLabel.show();
}

void TKestalForm::LinesBack() {
  FailureLabel.hide();
  FailureLabel.clear();
}

// UseUtcClock is still empty when the constructor calls this, so only the caption flag is set
// then. Whoever assigns the function must call this again, or the clock does not follow the
// choice.
void TKestalForm::ApplyClockChoice() {
  FRun.UtcTimes = settings::ClockIsUtc(FSide);
  if (UseUtcClock) UseUtcClock(FRun.UtcTimes);
}

void TKestalForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous events come from the window system, such as a restore after minimising. The flag
  // covers the program's own repeated show() after each transmission, which would otherwise
  // recentre the window and open the port again.
  if (event->spontaneous() || FShownBefore) return;
  FShownBefore = true;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // With 1920 x 1040 available from 0,0 and a window of 380 x 350, the centres are 959,519 and
    // 189,174, so the window moves to 770,345.
    move(screen->availableGeometry().center() - rect().center());
  }
  // After the window is on screen, so the port warning appears over it.
  QMetaObject::invokeMethod(this, &TKestalForm::FormActivate, Qt::QueuedConnection);
}

void TKestalForm::FormActivate() {
  ShowFileProblems();
  if (FSettings.PortNumber == 0) return;
  if (!DefaultDeviceAllowed()) return;
  FRun.KeyFormMode = settings::KeyFormMode::OpenPort;
  FWindows.ShowKeyForm();
  if (!FRun.PortOpen) return;
  SetStartEnabled(true);
}

void TKestalForm::ClockTimerTimer() {
  // Nothing is refreshed while minimised; the first tick after restoring catches up.
  if (isMinimized()) return;
  const QString time =
      QString::fromStdString(engine::CaptionTime(core::FormatTimeOfDayMs(FClock.NowMs()), FRun.UtcTimes));
  setWindowTitle(QStringLiteral("Vorel    (V") + transmit::FromLatin1(settings::VersionText) +
                 QStringLiteral(")            ") + time);
  // The kernel is asked once a second, as the clock shown turns over.
  if (time == TimeLabel.text()) return;
  TimeLabel.setText(time);
  ShowClockHealth();
}

void TKestalForm::ShowClockHealth() {
  const hw::ClockHealthState state = FClockHealth.Read();
  const QString text = QString::fromStdString(hw::DescribeClockHealth(state));
  // The colour is reconsidered only when the text changes. Red needs a known state that is not
  // synchronised; an unknown state keeps the status bar's normal colour.
  if (text == ClockHealthLabel.text()) return;
  ClockHealthLabel.setText(text);
  QPalette palette = ClockHealthLabel.palette();
  palette.setColor(QPalette::WindowText, state.Known && !state.Synchronised
                                             ? QColor(Qt::red)
                                             : statusBar()->palette().color(QPalette::WindowText));
  ClockHealthLabel.setPalette(palette);
}

// The close is accepted even if saving failed. FClosed is set after FormClose has saved, and
// VorelProgram::Finish checks it to avoid releasing and saving a second time.
void TKestalForm::closeEvent(QCloseEvent* event) {
  FormClose();
  FClockTimer.stop();
  FClosed = true;
  event->accept();
  emit Closed();
}

void TKestalForm::FormClose() {
  if (FRun.PortOpen) {
    FRun.KeyFormMode = settings::KeyFormMode::ReleasePort;
    FWindows.ShowKeyForm();
  }
  // A VOREL.SET of another size may be the only copy of the user's texts:
  // written over only when the user says so.
  AskToReplaceRefusedSettingsFile();
  std::error_code error;
  if (!SaveSettings(error)) {
    FMessages.ShowMessageBox(QStringLiteral("Warning"),
                             QStringLiteral("Settings could not be saved : ") + QString::fromStdString(error.message()),
                             transmit::ButtonFaceColor(), false);
  }
}

void TKestalForm::ShowFileProblems() {
  for (const std::string* problem : {&FFile.Problem(), &FSide.Problem()}) {
    // An empty text means that the file was not refused. Two refused files give two warnings, one
    // after the other.
    if (problem->empty()) continue;
    FMessages.ShowMessageBox(QStringLiteral("Warning"), QString::fromStdString(*problem), transmit::ButtonFaceColor(),
                             false);
  }
}

bool TKestalForm::DefaultDeviceAllowed() {
  const std::string name = settings::SideConfig::PortName(FSettings.PortNumber);
  const std::string reason = FSide.UnknownDeviceReason(name);
  if (reason.empty()) return true;
  const std::string device = settings::SideConfig::DefaultPortDevice(name);
  FMessages.ShowMessageBox(QStringLiteral("Warning"),
                           QString::fromStdString(reason + ". Open " + name + " at " + device + " all the same?"),
                           transmit::ButtonFaceColor(), true);
  if (FRun.DialogCancelled) return false;
  // For this run only: the unread file is never saved over.
  FSide.SetPortDevice(name, device);
  return true;
}

void TKestalForm::AskToReplaceRefusedSettingsFile() {
  if (!FFile.Replaceable()) return;
  FMessages.ShowMessageBox(QStringLiteral("Warning"),
                           QString::fromStdString(FFile.Problem() + ". Replace it with the settings of this run?"),
                           transmit::ButtonFaceColor(), true);
  if (!FRun.DialogCancelled) FFile.ReplaceRefused();
}

bool TKestalForm::SaveSettings(std::error_code& error) {
  // The XDG settings folder is made at the first save, not at every start.
  if (!service::CreateSettingsFolder(FFolder, error)) return false;
  // A file refused at loading was reported then and stays as it is; the
  // other one is saved all the same.
  std::error_code sideError;
  const bool fileSaved =
      !FFile.Problem().empty() || FFile.Save(FSettingsPath, FSettings, error);
  const bool sideSaved = !FSide.Problem().empty() || FSide.Save(FFolder / settings::SideConfigFileName, sideError);
  if (fileSaved && !sideSaved) error = sideError;
  return fileSaved && sideSaved;
}

}  // namespace vorel::ui
