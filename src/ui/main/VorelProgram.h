#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/IRuntimeFactory.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/KeyerSettings.h"
#include "settings/SettingsFile.h"
#include "settings/SideConfig.h"
#include "transmit/IMessageBox.h"
#include "transmit/TKeyForm.h"
#include "ui/dialogs/DialogContext.h"
#include "ui/dialogs/TComForm.h"
#include "ui/dialogs/TCwIdForm.h"
#include "ui/dialogs/TFSKForm.h"
#include "ui/dialogs/TQskForm.h"
#include "ui/dialogs/TRatioForm.h"
#include "ui/dialogs/TRepeatForm.h"
#include "ui/dialogs/TSelTextForm.h"
#include "ui/dialogs/TSpeedForm.h"
#include "ui/dialogs/TStartTimeForm.h"
#include "ui/dialogs/TSyncForm.h"
#include "ui/dialogs/TAudioForm.h"
#include "ui/dialogs/TDigitalForm.h"
#include "ui/dialogs/TTextForm.h"
#include "ui/dialogs/TTimetableForm.h"
#include "ui/dialogs/TToneForm.h"
#include "ui/dialogs/TWarnForm.h"
#include "ui/help/TAboutForm.h"
#include "ui/help/TCopyrightForm.h"
#include "ui/help/TExitForm.h"
#include "ui/help/TInterfaceForm.h"
#include "ui/help/TMore2Form.h"
#include "ui/help/TMoreAboutForm.h"
#include "ui/help/TMsgForm.h"
#include "ui/main/IProgramWindows.h"
#include "ui/main/TKestalForm.h"
#include "ui/preview/TPreviewForm.h"

namespace vorel::ui {

// The message window as the windows created before it are handed it: the
// call goes to the window once it exists.
class MessageWindowRef final : public transmit::IMessageBox {
 public:
  explicit MessageWindowRef(TMsgForm& window) : FWindow(window) {}
  void ShowMessageBox(const QString& caption, const QString& text, const QColor& color,
                      bool withCancel) override {
    FWindow.ShowMessageBox(caption, text, color, withCancel);
  }

 private:
  TMsgForm& FWindow;
};

// The whole program: the shared records, the transmitter runtime, and every
// window, created once at start-up (main window first) and kept until the end.
class VorelProgram final : public IProgramWindows {
 public:
  // paths: VOREL.SET (or the file --settings names) and vorel.ini's folder;
  // the transmitter is built by factory; useUtcClock sets the factory's
  // clock to UTC or local time as [clock] time= says (none: a clock that
  // has no zone, as in tests).
  VorelProgram(SettingsPaths paths, runtime::IRuntimeFactory& factory,
               std::function<void(bool utc)> useUtcClock = {});
  VorelProgram(const VorelProgram&) = delete;
  VorelProgram& operator=(const VorelProgram&) = delete;
  ~VorelProgram() override;

  // Shows the main window and watches SIGINT, SIGTERM and SIGHUP (they end
  // every event loop); the caller runs the event loop until the main window
  // has closed (TKestalForm::Closed).
  void Start();
  // After the event loop. When it ended otherwise than by closing the main
  // window (a signal), releases the port and saves the settings here.
  void Finish();

  transmit::IMessageBox& Messages() { return FMsgForm; }
  TKestalForm& MainWindow() { return FKestalForm; }

  void ShowWindow(ProgramWindow window) override;
  void ShowKeyForm() override;
  void ShowTimetable(const timetable::Plan& plan) override;
  std::string EditText(const QString& caption, std::string_view text) override;

 private:
  static settings::SideConfig LoadSideConfig(const std::filesystem::path& folder);
  // A dialog changed vorel.ini: written at once; a failure is shown.
  bool SaveSideConfig();
  // A signal: everything off (the guard did that first), the transmission
  // window closed, every event loop ended.
  void Abort();
  // The Preview window beside a waiting transmission, for the transmission
  // as the window set it up.
  void ShowPreviewOfTransmission();
  // Beside the transmission window, never over it: Cancel stays in sight.
  void PlacePreviewBesideKeyForm();

  std::filesystem::path FFolder;
  settings::KeyerSettings FSettings;
  settings::RunState FRun;
  settings::SideConfig FSide;
  settings::SettingsFile FFile;
  runtime::TransmitterRuntime FRuntime;
  MessageWindowRef FMessages;
  DialogContext FContext;

  // The windows, in the order they are created.
  TKestalForm FKestalForm;
  TCopyrightForm FCopyrightForm;
  TTextForm FTextForm;
  TComForm FComForm;
  TSpeedForm FSpeedForm;
  TSelTextForm FSelTextForm;
  TStartTimeForm FStartTimeForm;
  transmit::TKeyForm FKeyForm;
  TExitForm FExitForm;
  TRepeatForm FRepeatForm;
  TMsgForm FMsgForm;
  TAboutForm FAboutForm;
  TInterfaceForm FInterfaceForm;
  TMoreAboutForm FMoreAboutForm;
  TMore2Form FMore2Form;
  TQskForm FQskForm;
  TRatioForm FRatioForm;
  TWarnForm FWarnForm;
  TToneForm FToneForm;
  TFSKForm FFSKForm;
  TCwIdForm FCwIdForm;
  TSyncForm FSyncForm;
  TAudioForm FAudioForm;
  TDigitalForm FDigitalForm;
  TTimetableForm FTimetableForm;
  TPreviewForm FPreviewForm;
};

}  // namespace vorel::ui
