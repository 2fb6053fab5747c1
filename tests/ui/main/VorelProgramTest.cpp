// The whole program on the offscreen platform: real windows, the
// transmitter built by its factory from recorders, so no test depends on the
// devices this machine has or lacks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QCoreApplication>
#include <QTimer>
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
  void WriteSettings(std::uint8_t portNumber) {
    settings::KeyerSettings s;
    s.PortNumber = portNumber;
    settings::SettingsFile file;
    ASSERT_TRUE(file.Save(Dir / settings::SettingsFileName, s));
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

// The way out by a signal skips the main window's closing: the program saves.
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
