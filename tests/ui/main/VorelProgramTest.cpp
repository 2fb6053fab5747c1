// The whole program on the offscreen platform: real windows, the
// transmitter built by its factory from recorders, so no test depends on the
// devices this machine has or lacks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QCoreApplication>
#include <QTimer>
#include <QWindow>
#include <deque>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/SettingsFile.h"
#include "support/Recorders.h"
#include "support/TempDir.h"
#include "ui/main/VorelProgram.h"

namespace vorel::testing {
namespace {

// Acts on modal windows as they come up, one step per window, in order.
class ModalScript {
 public:
  using Step = std::function<bool(QWidget& modal)>;  // false: not the window it waits for yet

  void Then(Step step) { FSteps.push_back(std::move(step)); }

  // Processes events until every step has run; false when they did not within the bound.
  bool Run() {
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != nullptr && !FSteps.empty() && FSteps.front()(*modal)) FSteps.pop_front();
    });
    poll.start();
    for (int i = 0; i < 100000 && !FSteps.empty(); ++i) QCoreApplication::processEvents();
    return FSteps.empty();
  }

 private:
  std::deque<Step> FSteps;
};

class VorelProgramTest : public ::testing::Test {
 protected:
  testing_support::TempDir Dir;
  RecordingFactory Machine;

  void SetUp() override {
    Machine.Port.OpenResult = false;
    Machine.Port.Reason = (Dir / "no-such-parport").string() + ": no such device";
    std::ofstream side(Dir / settings::SideConfigFileName);
    side << "[ports]\nLPT1=" << (Dir / "no-such-parport").string() << "\n[sound]\noutput=none\n";
  }
  void WriteSettings(std::uint8_t portNumber, const char* text1 = "") {
    settings::KeyerSettings s;
    s.PortNumber = portNumber;
    s.Texts[0] = text1;
    settings::SettingsFile file;
    ASSERT_TRUE(file.Save(Dir / settings::SettingsFileName, s));
  }
  // Starts the program and answers the port's warning: the port opens.
  static void StartWithThePortOpen(ui::VorelProgram& program) {
    ModalScript opening;
    opening.Then([](QWidget& modal) {
      auto* box = dynamic_cast<ui::TMsgForm*>(&modal);
      if (box != nullptr) box->OkBitBtn.click();
      return box != nullptr;
    });
    opening.Then([](QWidget& modal) {
      auto* form = dynamic_cast<transmit::TKeyForm*>(&modal);
      if (form != nullptr) form->CancelBitBtn.click();
      return form != nullptr;
    });
    program.Start();
    ASSERT_TRUE(opening.Run());
  }
  // A folder in vorel.ini's place since it was read: it cannot be written.
  std::filesystem::path BlockVorelIni() {
    const std::filesystem::path ini = Dir / settings::SideConfigFileName;
    std::filesystem::remove(ini);
    std::filesystem::create_directory(ini);
    return ini;
  }
  // The message window's step: what it said, then OK.
  static ModalScript::Step ReadAndCloseMessage(QString& said) {
    return [&said](QWidget& modal) {
      auto* box = dynamic_cast<ui::TMsgForm*>(&modal);
      if (box == nullptr) return false;
      said = box->MsgLabel.text();
      box->OkBitBtn.click();
      return true;
    };
  }
  settings::KeyerSettings SavedSettings() {
    settings::KeyerSettings s;
    settings::SettingsFile file;
    EXPECT_TRUE(file.Load(Dir / settings::SettingsFileName, s));
    return s;
  }
};

TEST_F(VorelProgramTest, ConfiguredPortIsOpenedAfterTheWarningAndAFailureSaysWhy) {
  WriteSettings(20);
  ui::VorelProgram program(Dir.Path(), Machine);
  ModalScript script;
  script.Then([](QWidget& modal) {
    auto* box = dynamic_cast<ui::TMsgForm*>(&modal);
    if (box == nullptr) return false;
    EXPECT_EQ(box->windowTitle(), "---  WARNING  ---  WARNING  --- WARNING  --- WARNING  ---");
    EXPECT_EQ(box->MsgLabel.text(),
              "Port outputs can be unstable during initialisation of LPT1, beware of unintentional transmitting !");
    box->OkBitBtn.click();
    return true;
  });
  script.Then([](QWidget& modal) {
    auto* form = dynamic_cast<transmit::TKeyForm*>(&modal);
    if (form == nullptr) return false;
    EXPECT_EQ(form->windowTitle(), "Initializing parallel port");
    EXPECT_EQ(form->MsgLabel.text(), "Initialisation of LPT1 failed");
    EXPECT_TRUE(form->ReasonLabel.isVisible());
    EXPECT_TRUE(form->ReasonLabel.text().contains("no-such-parport")) << form->ReasonLabel.text().toStdString();
    form->CancelBitBtn.click();
    return true;
  });
  program.Start();
  ASSERT_TRUE(script.Run());
  EXPECT_TRUE(program.MainWindow().isVisible());
  EXPECT_FALSE(program.MainWindow().StartEnabled());

  program.MainWindow().close();
  EXPECT_TRUE(program.MainWindow().HasClosed());
  EXPECT_EQ(SavedSettings().PortNumber, 20) << "a failed opening keeps the port, to be tried at the next start";
}

TEST_F(VorelProgramTest, EveryMenuItemReachesItsWindow) {
  WriteSettings(0);
  ui::VorelProgram program(Dir.Path(), Machine);
  program.Start();
  QCoreApplication::processEvents();
  ui::TKestalForm& main = program.MainWindow();
  QWidget* shown = nullptr;  // outlives every item, whenever its timer fires
  for (QMenu* menu : {&main.SetupMenu, &main.TextMenu, &main.HelpMenu}) {
    for (QAction* item : menu->actions()) {
      SCOPED_TRACE(item->text().toStdString());
      EXPECT_TRUE(item->isEnabled());
      shown = nullptr;
      QTimer::singleShot(0, [&shown] {
        shown = QApplication::activeModalWidget();
        // Cancel: some dialogs refuse their close command until OK or Cancel.
        if (auto* dialog = qobject_cast<QDialog*>(shown)) dialog->reject();
      });
      item->trigger();
      EXPECT_NE(shown, nullptr) << "a modal window came up";
    }
  }
}

// The program's Preview window draws the settings the program holds, and the
// audio settings of its vorel.ini.
TEST_F(VorelProgramTest, PreviewWindowDrawsTheProgramsSettings) {
  {
    std::ofstream side(Dir / settings::SideConfigFileName, std::ios::app);
    side << "[audio]\nshift_hz=3\n[mode]\nfskcw=1\n";
  }
  WriteSettings(0);
  ui::VorelProgram program(Dir.Path(), Machine);
  program.Start();
  QCoreApplication::processEvents();
  ui::TPreviewForm* preview = nullptr;
  QTimer::singleShot(0, [&preview] {
    preview = dynamic_cast<ui::TPreviewForm*>(QApplication::activeModalWidget());
    if (preview != nullptr) preview->CloseButton.click();
  });
  program.ShowWindow(ui::ProgramWindow::Preview);
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->Layout().TwoLines) << "FSKCW from vorel.ini";
  EXPECT_FALSE(preview->Picture().isNull());
  EXPECT_EQ(preview->windowTitle(), "Preview");
}

// Start > Now with the timetable on opens the transmission window running it:
// the next slot named, nothing keyed before its lead, Cancel ending it all.
TEST_F(VorelProgramTest, StartNowWithTheTimetableOnRunsItInTheTransmissionWindow) {
  Machine.Port.OpenResult = true;
  WriteSettings(1, "G4ABC");
  {
    std::ofstream(Dir / settings::SideConfigFileName, std::ios::app)
        << "[timetable]\nenabled=1\ncycle=10\nslot=01:00 qrss dot=1000 text=1\nslot=04:00 wspr-2\n"
           "[digital]\nmode=wspr-2\ncall=G4ABC\ngrid=IO91\ndbm=37\n";
  }
  ui::VorelProgram program(Dir.Path(), Machine);
  StartWithThePortOpen(program);
  ASSERT_TRUE(program.MainWindow().StartEnabled());

  ModalScript transmission;
  transmission.Then([this](QWidget& modal) {
    auto* form = dynamic_cast<transmit::TKeyForm*>(&modal);
    if (form == nullptr) return false;
    EXPECT_EQ(form->SlotLabel.text(), "Between slots");
    EXPECT_EQ(form->NextLabel.text(), "next: QRSS1 at 12:01:00 UTC");
    EXPECT_TRUE(form->NextLabel.isVisible());
    EXPECT_EQ(form->TimeLabel.text(), "waiting for the next slot, next: QRSS1 at 12:01:00 UTC");
    EXPECT_FALSE(Machine.Port.KeyOn || Machine.Port.PttOn);
    form->CancelBitBtn.click();
    return true;
  });
  QTimer::singleShot(0, [&program] { program.MainWindow().StartNowClick(); });  // returns when the window closes
  ASSERT_TRUE(transmission.Run());
  EXPECT_FALSE(Machine.Port.KeyOn || Machine.Port.PttOn);
  EXPECT_TRUE(program.MainWindow().isVisible());
}

// A transmission waiting for its synchronisation offers the picture of
// itself, a window of the transmission window's own beside it (not modal, so
// Cancel stays in reach), closed with it.
TEST_F(VorelProgramTest, TransmissionWindowShowsThePreviewBesideIt) {
  Machine.Port.OpenResult = true;
  {
    settings::KeyerSettings s;
    s.PortNumber = 1;
    s.Texts[0] = "E";
    s.SyncPeriod = 6;  // an hour's wait
    settings::SettingsFile file;
    ASSERT_TRUE(file.Save(Dir / settings::SettingsFileName, s));
  }
  ui::VorelProgram program(Dir.Path(), Machine);
  StartWithThePortOpen(program);
  ASSERT_TRUE(program.MainWindow().StartEnabled());

  ui::TPreviewForm* preview = nullptr;
  ModalScript transmission;
  transmission.Then([&preview](QWidget& modal) {
    auto* form = dynamic_cast<transmit::TKeyForm*>(&modal);
    if (form == nullptr) return false;
    EXPECT_TRUE(form->PreviewButton.isVisible());
    form->PreviewButton.click();
    preview = form->findChild<ui::TPreviewForm*>();
    if (preview != nullptr) {
      EXPECT_TRUE(preview->isVisible());
      EXPECT_TRUE(preview->isWindow());
      EXPECT_FALSE(preview->isModal());
      // What the modal window leaves open to input: its own windows.
      EXPECT_NE(preview->windowHandle(), nullptr);
      if (preview->windowHandle() != nullptr) {
        EXPECT_EQ(preview->windowHandle()->transientParent(), form->windowHandle());
      }
      EXPECT_EQ(QApplication::activeModalWidget(), form) << "the transmission window keeps its place";
      EXPECT_FALSE(preview->StartBox.isEnabled()) << "the transmission's own start";
      EXPECT_FALSE(preview->Picture().isNull());
      EXPECT_FALSE(preview->frameGeometry().intersects(form->frameGeometry()))
          << "Cancel stays in sight: the Preview at " << preview->frameGeometry().x() << ","
          << preview->frameGeometry().y() << ", the transmission window at " << form->frameGeometry().x() << ","
          << form->frameGeometry().y();
    }
    form->CancelBitBtn.click();
    return true;
  });
  QTimer::singleShot(0, [&program] { program.MainWindow().StartNowClick(); });  // returns when the window closes
  ASSERT_TRUE(transmission.Run());
  ASSERT_NE(preview, nullptr) << "a window of the transmission window";
  EXPECT_FALSE(preview->isVisible()) << "closed with the transmission window";

  // Start > Preview afterwards: its own window again, for the settings.
  QTimer::singleShot(0, [] {
    auto* shown = dynamic_cast<ui::TPreviewForm*>(QApplication::activeModalWidget());
    if (shown != nullptr) shown->CloseButton.click();
  });
  program.ShowWindow(ui::ProgramWindow::Preview);
  EXPECT_EQ(preview->parentWidget(), nullptr);
  EXPECT_TRUE(preview->StartBox.isEnabled());
}

// vorel --settings FILE: the settings come from that file and go back into
// it, vorel.ini beside it; no VOREL.SET is read or written.
TEST_F(VorelProgramTest, ANamedSettingsFileIsReadAndSaved) {
  const std::filesystem::path named = Dir / "beacon.set";
  {
    settings::KeyerSettings s;
    s.Texts[0] = "BEACON";
    settings::SettingsFile file;
    ASSERT_TRUE(file.Save(named, s));
  }
  ui::VorelProgram program(ui::SettingsPaths{named, Dir.Path()}, Machine);
  program.Start();
  QCoreApplication::processEvents();
  std::filesystem::remove(named);
  program.Finish();
  settings::KeyerSettings saved;
  settings::SettingsFile file;
  ASSERT_TRUE(file.Load(named, saved)) << "saved where it was read";
  EXPECT_EQ(saved.Texts[0].View(), "BEACON") << "read from the named file";
  EXPECT_FALSE(std::filesystem::exists(Dir / settings::SettingsFileName));
  EXPECT_TRUE(std::filesystem::exists(Dir / settings::SideConfigFileName));
}

// The way out by a signal skips the main window's closing: the program saves.
// A dialog's change to vorel.ini that cannot be written would be lost at
// the end without a word: the window says so at once.
TEST_F(VorelProgramTest, AVorelIniThatCannotBeSavedAfterADialogIsShown) {
  WriteSettings(0);
  ui::VorelProgram program(Dir.Path(), Machine);
  program.Start();
  QCoreApplication::processEvents();
  const std::filesystem::path ini = BlockVorelIni();
  ModalScript script;
  script.Then([](QWidget& modal) {
    auto* form = dynamic_cast<ui::TSyncForm*>(&modal);
    if (form == nullptr) return false;
    form->TimeRadioGroup.SetItemIndex(1);
    // Queued: the message it brings up is the next step's, once this one is done.
    QMetaObject::invokeMethod(&form->OkBitBtn, &QPushButton::click, Qt::QueuedConnection);
    return true;
  });
  QString said;
  script.Then(ReadAndCloseMessage(said));
  QTimer::singleShot(0, [&program] { program.ShowWindow(ui::ProgramWindow::Sync); });
  ASSERT_TRUE(script.Run());
  EXPECT_TRUE(said.startsWith("vorel.ini could not be saved : ")) << said.toStdString();
  EXPECT_TRUE(std::filesystem::is_directory(ini)) << "left as it was";
  std::filesystem::remove(ini);  // so the end's own save does not ask again
}

// The timetable dialog's change that cannot be written is said, and the
// dialog stays with it as chosen, so nothing is lost without a word.
TEST_F(VorelProgramTest, ATimetableThatCannotBeSavedKeepsItsDialogOpen) {
  WriteSettings(0, "G4ABC");
  std::ofstream(Dir / settings::SideConfigFileName, std::ios::app)
      << "[timetable]\nenabled=0\ncycle=60\nslot=00:00 qrss text=1\n";
  ui::VorelProgram program(Dir.Path(), Machine);
  program.Start();
  QCoreApplication::processEvents();
  const std::filesystem::path ini = BlockVorelIni();
  ModalScript script;
  script.Then([](QWidget& modal) {
    auto* form = dynamic_cast<ui::TTimetableForm*>(&modal);
    if (form == nullptr) return false;
    form->EnabledCheckBox.setCheckState(Qt::Checked);
    QMetaObject::invokeMethod(&form->OkBitBtn, &QPushButton::click, Qt::QueuedConnection);
    return true;
  });
  QString said;
  script.Then(ReadAndCloseMessage(said));
  bool stillTicked = false;
  script.Then([&stillTicked](QWidget& modal) {
    auto* form = dynamic_cast<ui::TTimetableForm*>(&modal);
    if (form == nullptr) return false;
    stillTicked = form->isVisible() && form->EnabledCheckBox.checkState() == Qt::Checked;
    form->CancelBitBtn.click();
    return true;
  });
  QTimer::singleShot(0, [&program] { program.ShowWindow(ui::ProgramWindow::Timetable); });
  ASSERT_TRUE(script.Run());
  EXPECT_TRUE(said.startsWith("vorel.ini could not be saved : ")) << said.toStdString();
  EXPECT_TRUE(stillTicked) << "the dialog stays with the choice";
  std::filesystem::remove(ini);  // so the end's own save does not ask again
}

TEST_F(VorelProgramTest, FinishWithoutClosingSavesTheSettings) {
  ui::VorelProgram program(Dir.Path(), Machine);
  program.Start();
  QCoreApplication::processEvents();
  std::filesystem::remove(Dir / settings::SettingsFileName);
  program.Finish();
  EXPECT_TRUE(std::filesystem::exists(Dir / settings::SettingsFileName));
}

// FIFOs in place of both files: the program neither hangs on them (the alarm
// would end the test program) nor replaces them, and says so for each.
TEST_F(VorelProgramTest, FifosInPlaceOfTheSettingsFilesAreReportedAndKept) {
  std::filesystem::remove(Dir / settings::SideConfigFileName);
  for (const char* name : {settings::SettingsFileName, settings::SideConfigFileName})
    ASSERT_EQ(mkfifo((Dir / name).c_str(), 0644), 0);
  alarm(20);
  ui::VorelProgram program(Dir.Path(), Machine);
  ModalScript script;
  for (const char* name : {settings::SettingsFileName, settings::SideConfigFileName}) {
    script.Then([&, name](QWidget& modal) {
      auto* box = dynamic_cast<ui::TMsgForm*>(&modal);
      if (box == nullptr) return false;
      EXPECT_EQ(box->windowTitle(), "Warning");
      EXPECT_EQ(box->MsgLabel.text().toStdString(),
                (Dir / name).string() +
                    " is a FIFO, not a regular file; the defaults are used for this run and the file is left as it is");
      box->Ok2BitBtn.click();
      return true;
    });
  }
  program.Start();
  EXPECT_TRUE(script.Run());
  program.MainWindow().close();
  alarm(0);
  EXPECT_TRUE(program.MainWindow().HasClosed());
  for (const char* name : {settings::SettingsFileName, settings::SideConfigFileName})
    EXPECT_EQ(std::filesystem::symlink_status(Dir / name).type(), std::filesystem::file_type::fifo) << name;
}

}  // namespace
}  // namespace vorel::testing
