#include "ui/main/VorelProgram.h"

#include <QCoreApplication>
#include <QScreen>
#include <cstdio>

#include "service/SettingsFolder.h"
#include "settings/RegularFile.h"
#include "transmit/Latin1.h"
#include "ui/preview/PlaceBeside.h"

namespace vorel::ui {

VorelProgram::VorelProgram(SettingsPaths paths, runtime::IRuntimeFactory& factory,
                           std::function<void(bool utc)> useUtcClock)
    : FFolder(paths.Folder),
      FSide(LoadSideConfig(FFolder)),
      FRuntime(factory, FRun, FSide),
      FMessages(FMsgForm),
      FContext{FSettings, FRun, FSide, FMessages, [this] { ShowKeyForm(); }, [this] { return SaveSideConfig(); },
               FFolder},
      FKestalForm(FSettings, FRun, FFile, FSide, std::move(paths), factory.Clock(), factory.ClockHealth(), FMessages,
                  *this),
      FCopyrightForm(),
      FTextForm(FContext),
      FComForm(FContext),
      FSpeedForm(FContext),
      FSelTextForm(FContext),
      FStartTimeForm(FContext),
      FKeyForm(FSettings, FRun, FRuntime, factory, FMessages),
      FExitForm(FRun),
      FRepeatForm(FContext),
      FMsgForm(FRun),
      FAboutForm(),
      FInterfaceForm(),
      FMoreAboutForm(FMore2Form),
      FMore2Form(),
      FQskForm(FContext),
      FRatioForm(FContext),
      FWarnForm(FContext),
      FToneForm(FContext),
      FFSKForm(FContext),
      FCwIdForm(FContext),
      FSyncForm(FContext),
      FAudioForm(FContext),
      FDigitalForm(FContext),
      FTimetableForm(FContext),
      FPreviewForm(FSettings, FSide, factory.Clock()) {
  FKestalForm.UseUtcClock = std::move(useUtcClock);
  FKestalForm.ApplyClockChoice();  // the window read vorel.ini before it had the clock
  FKeyForm.OnLinesLost = [this](const QString& message) { FKestalForm.ShowLineFailure(message); };
  FKeyForm.OnLinesBack = [this] { FKestalForm.LinesBack(); };
  if (!FRuntime.ToneProblem().empty()) std::fprintf(stderr, "vorel: %s\n", FRuntime.ToneProblem().c_str());
  FKeyForm.ShowPreview = [this] { ShowPreviewOfTransmission(); };
  FPreviewForm.RunningEngine = [this] { return FRuntime.CopyEngine(); };
}

VorelProgram::~VorelProgram() = default;

settings::SideConfig VorelProgram::LoadSideConfig(const std::filesystem::path& folder) {
  settings::SideConfig side;
  side.Load(folder / settings::SideConfigFileName);  // missing: the default devices
  return side;
}

bool VorelProgram::SaveSideConfig() {
  // The XDG settings folder is made at the first save, not at every start.
  std::error_code error;
  if (service::CreateSettingsFolder(FFolder, error) && FSide.Save(FFolder / settings::SideConfigFileName, error))
    return true;
  // A file refused at loading was said then; any other failure loses the change unless said now.
  if (error == settings::FileError::KeptUnread) return false;
  FMessages.ShowMessageBox(QStringLiteral("Warning"),
                           QStringLiteral("vorel.ini could not be saved : ") + QString::fromStdString(error.message()),
                           transmit::ButtonFaceColor(), false);
  return false;
}

void VorelProgram::Start() {
  if (!FRuntime.WatchSignals([this](int) { Abort(); })) {
    std::fputs("vorel: cannot catch SIGINT and SIGTERM; the lines go off only on a normal exit\n", stderr);
  }
  FKestalForm.show();
}

void VorelProgram::Abort() {
  FKeyForm.SwitchOffAndClose();
  QCoreApplication::exit(0);  // ends the modal loops too, whatever their windows' close checks say
}

void VorelProgram::Finish() {
  if (FKestalForm.HasClosed()) return;
  if (FRun.PortOpen) {
    FRuntime.ReleasePort();
    FRun.PortOpen = false;
  }
  std::error_code error;
  if (!FKestalForm.SaveSettings(error)) {
    std::fprintf(stderr, "vorel: settings could not be saved: %s\n", error.message().c_str());
  }
}

void VorelProgram::ShowWindow(ProgramWindow window) {
  switch (window) {
    case ProgramWindow::Com: FComForm.exec(); break;
    case ProgramWindow::Speed: FSpeedForm.exec(); break;
    case ProgramWindow::SelText: FSelTextForm.exec(); break;
    case ProgramWindow::Repeat: FRepeatForm.exec(); break;
    case ProgramWindow::Qsk: FQskForm.exec(); break;
    case ProgramWindow::Ratio: FRatioForm.exec(); break;
    case ProgramWindow::Warn: FWarnForm.exec(); break;
    case ProgramWindow::Tone: FToneForm.exec(); break;
    case ProgramWindow::Fsk: FFSKForm.exec(); break;
    case ProgramWindow::CwId: FCwIdForm.exec(); break;
    case ProgramWindow::Sync: FSyncForm.exec(); break;
    case ProgramWindow::Audio: FAudioForm.exec(); break;
    case ProgramWindow::Digital: FDigitalForm.exec(); break;
    case ProgramWindow::Timetable: FTimetableForm.exec(); break;
    case ProgramWindow::Text: FTextForm.exec(); break;
    case ProgramWindow::StartTime: FStartTimeForm.exec(); break;
    case ProgramWindow::Preview:
      // Its own window again, and the settings' transmission rather than one set up before.
      if (FPreviewForm.parentWidget() != nullptr) FPreviewForm.setParent(nullptr, FPreviewForm.windowFlags());
      FPreviewForm.ClearPlan();
      FPreviewForm.exec();
      break;
    case ProgramWindow::Exit: FExitForm.exec(); break;
    case ProgramWindow::Copyright: FCopyrightForm.exec(); break;
    case ProgramWindow::About: FAboutForm.exec(); break;
    case ProgramWindow::Interface: FInterfaceForm.exec(); break;
    case ProgramWindow::MoreAbout: FMoreAboutForm.exec(); break;
  }
}

void VorelProgram::ShowKeyForm() {
  FKeyForm.exec();
  // It showed that window's transmission, which is over now.
  FPreviewForm.hide();
}

void VorelProgram::ShowTimetable(const timetable::Plan& plan) {
  FKeyForm.Timetable = plan;
  ShowKeyForm();
  FKeyForm.Timetable.reset();  // a showing that never set up leaves it to no other
}

void VorelProgram::ShowPreviewOfTransmission() {
  // The transmission window is modal: only a window of its own takes input beside it.
  if (FPreviewForm.parentWidget() != &FKeyForm) FPreviewForm.setParent(&FKeyForm, FPreviewForm.windowFlags());
  // Started now (it waits for a synchronisation) or at the start time, as the window set it up.
  FPreviewForm.Plan(FRuntime.TimeOfDayMs(), FRun.StartNow);
  PlacePreviewBesideKeyForm();
  FPreviewForm.show();
  FPreviewForm.raise();
  FPreviewForm.activateWindow();
}

void VorelProgram::PlacePreviewBesideKeyForm() {
  // A frame not drawn yet is taken to be as wide as the transmission window's.
  const QRect anchor = FKeyForm.frameGeometry();
  const QMargins frame(FKeyForm.geometry().left() - anchor.left(), FKeyForm.geometry().top() - anchor.top(),
                       anchor.right() - FKeyForm.geometry().right(), anchor.bottom() - FKeyForm.geometry().bottom());
  const QScreen* screen = FKeyForm.screen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : anchor;
  const QRect outer = PlaceBeside(anchor, TPreviewForm::DesignSize.grownBy(frame), available,
                                  FPreviewForm.minimumSizeHint().grownBy(frame));
  // Moved before it is shown, so Qt does not centre it over its parent.
  FPreviewForm.setGeometry(outer.marginsRemoved(frame));
}

std::string VorelProgram::EditText(const QString& caption, std::string_view text) {
  FTextForm.TextEdit.setText(transmit::FromLatin1(text));
  FTextForm.setWindowTitle(caption);
  FTextForm.exec();
  return transmit::ToLatin1(FTextForm.TextEdit.text());
}

}  // namespace vorel::ui
