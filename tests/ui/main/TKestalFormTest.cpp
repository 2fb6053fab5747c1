// The main window: start-up, the title clock, the menu, the start commands
// and their checks, text editing, exit and closing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

#include "engine/SimClock.h"
#include "settings/Cycle.h"
#include "settings/SettingsFile.h"
#include "support/TempDir.h"
#include "support/ClockPrompt.h"
#include "support/DigitalSettings.h"
#include "support/FakeClockHealth.h"
#include "support/WindowFakes.h"
#include "ui/main/FakeWindows.h"
#include "ui/main/MainWindowRig.h"
#include "ui/dialogs/TStartTimeForm.h"
#include "ui/main/TKestalForm.h"

namespace vorel::testing {
namespace {

using ui::ProgramWindow;


// A caption as it reads, without the mnemonic's marker ("&Port" reads "Port").
QString Plain(const QAction* action) {
  // A doubled ampersand stands for a real one, so it is parked as \x01 while the single markers
  // are removed, then put back. "R&&D &Now" becomes "R\x01D &Now", then "R\x01D Now" and at last
  // "R&D Now". Removing the markers first would lose the real ampersand.
  QString text = action->text();
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove('&');
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}
// Compared in full with the tooltip, including the two spaces before "port".
const QString StartHint = QStringLiteral("a COM or LPT  port must be activated to enable Start");

// Each test gets a rig of its own, with a new folder and new records. Form is the rig's last
// member, so it is destroyed before the records and fakes that were handed to it.
class MainWindowTest : public ::testing::Test, protected MainWindowRig {
 protected:
  using MainWindowRig::Run;  // not testing::Test::Run

  // Must run before Start(), as the window loads the file while it is being created. A separate
  // SettingsFile does the writing, so the rig's File meets the file for the first time when the
  // window loads it.
  void WriteSettingsFile(const settings::KeyerSettings& s) {
    settings::SettingsFile file;
    ASSERT_TRUE(file.Save(Dir / settings::SettingsFileName, s));
  }
  // Creates the window (it loads the settings file) and shows it; its
  // activation runs once the window is on screen.
  void Start() { ShowForm(); }
  // Matches the caption as read, without its marker. A missing item is recorded as a failure here,
  // but the caller still receives nullptr.
  QAction* Item(QMenu& menu, const QString& caption) {
    for (QAction* action : menu.actions()) {
      if (Plain(action) == caption) return action;
    }
    ADD_FAILURE() << "no item " << caption.toStdString();
    return nullptr;
  }
  // Exit sits on the bar and not in a menu, so Item() cannot reach it.
  QAction* ExitItem() {
    for (QAction* action : Form->menuBar()->actions()) {
      if (Plain(action) == "Exit") return action;
    }
    return nullptr;
  }
  // Runs the command to its end before returning, including the hooks of the fakes it calls, so a
  // test can look at the result on its next line. The caption must exist, since the pointer is
  // used unchecked.
  void Trigger(QMenu& menu, const char* caption) { Item(menu, QString::fromLatin1(caption))->trigger(); }
  // Joins caption and text, as in "Error: DFCW : Dot length must exceed gap length", so that one
  // comparison covers both and the number of messages.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : Messages.Messages) texts.push_back(m.Caption.toStdString() + ": " + m.Text.toStdString());
    return texts;
  }
};

TEST_F(MainWindowTest, FirstStartWithoutSettingsFile) {
  Settings.DotLengthMs = 7777;  // whatever was there: creation resets to the defaults
  Start();
  EXPECT_EQ(Settings.DotLengthMs, 1000);
  EXPECT_EQ(Settings.PortNumber, 0);
  EXPECT_TRUE(Windows.Shown.empty()) << "no port, nothing opened";
  EXPECT_FALSE(Form->StartEnabled());
  EXPECT_EQ(Form->toolTip(), StartHint);
  EXPECT_EQ(Form->size(), QSize(380, 350));
  EXPECT_TRUE(Form->windowTitle().isEmpty()) << "until the first tick";
  EXPECT_TRUE(Form->ClockTimerEnabled());

  // The tick is called by hand, so the test need not wait for the timer. The rig's clock starts at
  // 12 * 3,600,000 ms after midnight, which is 12:00:00.
  Form->ClockTimerTimer();
  EXPECT_EQ(Form->windowTitle(), "Vorel    (V3.17)            12:00:00");
  Form->setWindowState(Qt::WindowMinimized);
  // The clock now stands at 12:00:01 while the title keeps the old second. After the window is
  // restored, a tick without a further advance shows 12:00:01, so the title catches up from the
  // clock and does not count ticks.
  Clock.Advance(1000);
  Form->ClockTimerTimer();
  EXPECT_EQ(Form->windowTitle(), "Vorel    (V3.17)            12:00:00") << "minimised: unchanged";
  Form->setWindowState(Qt::WindowNoState);
  Form->ClockTimerTimer();
  EXPECT_EQ(Form->windowTitle(), "Vorel    (V3.17)            12:00:01");
}

TEST_F(MainWindowTest, MenuTree) {
  Start();
  QStringList bar;
  for (const QAction* action : Form->menuBar()->actions()) bar << Plain(action);
  // Comparing whole lists fixes the order of the items as well as their names.
  EXPECT_EQ(bar, (QStringList{"Setup", "Text", "Start", "Help", "Exit"}));
  const auto captions = [](const QMenu& menu) {
    QStringList list;
    for (const QAction* action : menu.actions()) list << Plain(action);
    return list;
  };
  EXPECT_EQ(captions(Form->SetupMenu), (QStringList{"Port", "Speed", "Text", "Repeat", "QSK", "Mode", "Alarm",
                                                    "Sound", "DFCW", "CW ID", "Sync.", "Audio", "Digital", "Timetable"}));
  EXPECT_EQ(captions(Form->TextMenu), (QStringList{"Text 1", "Text 2", "Text 3", "Text 4", "Text 5", "Text 6",
                                                   "Text 7", "Text 8", "Text 9", "Text 10", "Start ID", "Stop ID"}));
  EXPECT_EQ(captions(Form->StartMenu), (QStringList{"Now", "Later", "Timetable", "Test", "QSO", "Preview"}));
  EXPECT_EQ(captions(Form->HelpMenu), (QStringList{"Copyright", "About Vorel", "Interface", "More about"}));
}

// Every caption of the bar and of each menu has one mnemonic, and no two in
// the same menu share a letter (Alt+letter on the bar, the letter in a menu).
TEST_F(MainWindowTest, EveryMenuItemHasAMnemonicOfItsOwn) {
  Start();
  // Collects the letters taken so far in one menu. Each call starts with an empty set, so the same
  // letter may serve in two different menus.
  const auto check = [](const QString& where, const QList<QAction*>& actions) {
    QSet<QChar> taken;
    for (const QAction* action : actions) {
      const QString text = action->text();
      QString marked = text;
      // Doubled ampersands are dropped first, or they would be counted as mnemonic markers.
      marked.remove(QStringLiteral("&&"));
      EXPECT_EQ(marked.count('&'), 1) << where.toStdString() << ": " << text.toStdString();
      const qsizetype at = marked.indexOf('&');
      // The expectation above does not stop the loop, so a caption without a marker, or with one
      // at its very end, must be skipped before the next character is read.
      if (at < 0 || at + 1 >= marked.size()) continue;
      // Lower case, so that "&Speed" and a marker before a small s would clash. "S&ound" and
      // "S&ync." avoid that by marking o and y.
      const QChar letter = marked[at + 1].toLower();
      EXPECT_FALSE(taken.contains(letter)) << where.toStdString() << ": " << text.toStdString() << " repeats "
                                           << QString(letter).toStdString();
      taken.insert(letter);
      // Asks Qt itself whether it sees a shortcut in the caption, as a check on the search above.
      EXPECT_FALSE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
    }
  };
  check(QStringLiteral("menu bar"), Form->menuBar()->actions());
  for (QMenu* menu : {&Form->SetupMenu, &Form->TextMenu, &Form->StartMenu, &Form->HelpMenu}) {
    check(Plain(menu->menuAction()), menu->actions());
  }
}

// F10 opens the menu bar on its first menu; Escape closes it again; Alt+H
// opens Help.
TEST_F(MainWindowTest, F10OpensTheMenuBar) {
  Start();
  Form->activateWindow();
  QTest::keyClick(Form.get(), Qt::Key_F10);
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->menuBar()->activeAction(), Form->SetupMenu.menuAction());
  EXPECT_TRUE(Form->SetupMenu.isVisible());
  // Two Escapes are sent, one to the open menu and one to the bar, so that Alt+H below starts from
  // a closed menu.
  QTest::keyClick(&Form->SetupMenu, Qt::Key_Escape);
  QTest::keyClick(Form->menuBar(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(Form->SetupMenu.isVisible());

  // Alt and a menu's letter open that menu.
  QTest::keyClick(Form.get(), Qt::Key_H, Qt::AltModifier);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Form->HelpMenu.isVisible());
  // Closes the popup so that it is not still open when the window is destroyed.
  QTest::keyClick(&Form->HelpMenu, Qt::Key_Escape);
}

// Start > Preview, once Start is enabled, shows the Preview window.
TEST_F(MainWindowTest, StartPreviewShowsThePreviewWindow) {
  Start();
  Trigger(Form->StartMenu, "Preview");
  EXPECT_EQ(Windows.Shown, (std::vector<std::string>{WindowShown(ProgramWindow::Preview)}));
}

// PortNumber goes into the settings file, Opens is the outcome the fake transmission window
// reports, and StartEnabled is what the menu must make of it.
struct PortAtStart {
  const char* Name;
  std::uint8_t PortNumber;
  bool Opens;
  bool StartEnabled;
};

class MainWindowPortAtStart : public MainWindowTest, public ::testing::WithParamInterface<PortAtStart> {};

TEST_P(MainWindowPortAtStart, FirstActivationOpensTheConfiguredPort) {
  const PortAtStart& c = GetParam();
  settings::KeyerSettings saved;
  saved.PortNumber = c.PortNumber;
  WriteSettingsFile(saved);
  // Stands in for the port being opened. The fake calls this from inside ShowKeyForm, so the
  // visibility check sees the main window as it is at that moment.
  Windows.OnKeyForm = [&] {
    EXPECT_TRUE(Form->isVisible()) << "the warning comes over the main window";
    Run.PortOpen = c.Opens;
  };
  Start();
  // The number is the KeyFormMode at the call; mode 1 is the one used to open the port at start.
  // It is recorded even when the port then fails to open, as in Com3Fails.
  EXPECT_EQ(Windows.Shown, (std::vector<std::string>{"KeyForm 1"}));
  EXPECT_EQ(Form->StartEnabled(), c.StartEnabled);
  EXPECT_EQ(Form->toolTip(), c.StartEnabled ? QString() : StartHint);

  // Showing the window again (after a transmission) is no new activation.
  Form->hide();
  // The record must still hold the single entry from the first activation; a second "KeyForm 1"
  // would mean the port had been opened again.
  Form->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Windows.Shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ports, MainWindowPortAtStart,
                         ::testing::Values(PortAtStart{"Com3", 3, true, true},
                                           PortAtStart{"Com3Fails", 3, false, false},
                                           PortAtStart{"Lpt1", 20, true, true},
                                           PortAtStart{"Lpt2", 21, true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct PortDialogCase {
  std::uint8_t PortNumber;
  bool PortOpen;
  bool StartEnabled;
};

// The cases run in sequence on one window, so their order is part of the test. Start goes on, off,
// off, on, off, on, off, which shows that each visit to the dialog decides afresh, whatever state
// the one before left.
TEST_F(MainWindowTest, PortDialogDecidesTheStartMenu) {
  Start();
  const PortDialogCase cases[] = {
      {3, true, true},
      {20, false, false},  // an LPT port that did not open keys nothing: Start stays off
      {21, false, false},
      {20, true, true},
      {3, false, false},
      {3, true, true},
      {0, false, false},
  };
  for (const PortDialogCase& c : cases) {
    // Plays the port dialog: it leaves its result in the two records before returning, and the
    // main window reads them afterwards.
    Windows.OnWindow = [&](ProgramWindow window) {
      ASSERT_EQ(window, ProgramWindow::Com);
      Settings.PortNumber = c.PortNumber;
      Run.PortOpen = c.PortOpen;
    };
    Trigger(Form->SetupMenu, "Port");
    EXPECT_EQ(Form->StartEnabled(), c.StartEnabled) << int{c.PortNumber};
    // The hint is there exactly when Start is off.
    EXPECT_EQ(Form->toolTip().isEmpty(), c.StartEnabled);
  }
}

// A lost line stays in sight until a port opens again, from the port dialog
// or when the transmission window gets the lines back.
TEST_F(MainWindowTest, TheFailureLineGoesOnceAPortOpens) {
  Start();
  // isVisible() is true only while the window holding the label is shown too, so this needs
  // Start() first.
  const auto failureShown = [&] { return Form->FailureLabel.isVisible(); };
  Form->ShowLineFailure(QStringLiteral("COM1 lost at 12:00:00: Input/output error"));
  ASSERT_TRUE(failureShown());

  // The dialog closes with a port chosen but not open. Choosing another port is not enough to
  // clear the line; PortOpen decides.
  Windows.OnWindow = [&](ProgramWindow) {
    Settings.PortNumber = 20;
    Run.PortOpen = false;
  };
  Trigger(Form->SetupMenu, "Port");
  EXPECT_TRUE(failureShown()) << "no port opened";

  Windows.OnWindow = [&](ProgramWindow) {
    Settings.PortNumber = 1;
    Run.PortOpen = true;
  };
  Trigger(Form->SetupMenu, "Port");
  EXPECT_FALSE(failureShown());

  // The second way to clear it: no dialog is involved, just the call that reports the lines as
  // back.
  Form->ShowLineFailure(QStringLiteral("COM1 lost at 12:00:05: Input/output error"));
  Form->LinesBack();
  EXPECT_FALSE(failureShown());
}

// ------------------------------------------------------------ start commands

enum class Command { Now, Later, Test, Qso };

// The two flags say which faulty settings the test prepares. A row has either an Error or a
// KeyFormMode; the -1 beside an Error is never compared, because the test returns before it gets
// there.
struct StartCase {
  const char* Name;
  Command Start;
  bool DfcwGapTooLong;
  bool RepeatTooShort;
  const char* Error;  // nullptr: the transmission window is shown
  int KeyFormMode;
};

const char* const DfcwError = "DFCW : Dot length must exceed gap length";
const char* const RepeatError =
    "Repeat function : Text duration (including start and stop id.) exceeds repeat time";

// The rows spell out which check applies to which command. A gap that is too long stops Now, Later
// and QSO, while a repeat time that is too short stops Now and Later but not QSO. Test passes
// both. The transmission window opens in mode 0 for Now and Later, 3 for Test and 4 for QSO.
const StartCase StartCases[] = {
    {"NowDfcwGap", Command::Now, true, false, DfcwError, -1},
    {"LaterDfcwGap", Command::Later, true, false, DfcwError, -1},
    {"QsoDfcwGap", Command::Qso, true, false, DfcwError, -1},
    {"TestDfcwGap", Command::Test, true, false, nullptr, 3},
    {"NowRepeat", Command::Now, false, true, RepeatError, -1},
    {"LaterRepeat", Command::Later, false, true, RepeatError, -1},
    {"QsoRepeat", Command::Qso, false, true, nullptr, 4},
    {"TestRepeat", Command::Test, false, true, nullptr, 3},
    {"Now", Command::Now, false, false, nullptr, 0},
    {"Later", Command::Later, false, false, nullptr, 0},
};

// With the sound card on, a value of [audio] it cannot sound stops Start,
// named with its file; with the sound card off it is not in the way.
TEST_F(MainWindowTest, StartRefusesAnAudioValueThatCannotSound) {
  // The same bad value is tried with the sound card on and then off, so the output setting alone
  // makes the difference. Each pass starts a new window, and the records of the fakes are emptied
  // first.
  for (const char* output : {"default", "none"}) {
    SCOPED_TRACE(output);
    Messages.Messages.clear();
    Windows.Shown.clear();
    Side.SetValue("audio", "output", output);
    Side.SetValue("audio", "tone_hz", "1500,37");
    Start();
    // Set after Start(), because creating the window replaces the settings with the loaded ones or
    // the defaults.
    Settings.Texts[0] = "CQ";
    Trigger(Form->StartMenu, "Now");
    if (std::string(output) == "none") {
      EXPECT_TRUE(Messages.Messages.empty());
      continue;
    }
    // Fatal, because the next check reads the first message.
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_TRUE(MessageTexts()[0].starts_with("Error: " + (Dir / "vorel.ini").string() +
                                             ": [audio] tone_hz=1500,37: not a number of hertz"))
        << MessageTexts()[0];
    EXPECT_EQ(Windows.Shown, std::vector<std::string>{}) << "nothing starts";
  }
}

class MainWindowStart : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MainWindowStart, ChecksThenHandsOverToTheTransmissionWindow) {
  const StartCase& c = GetParam();
  Start();
  Settings.Texts[0] = "CQ CQ CQ";
  if (c.DfcwGapTooLong) {
    Settings.DfcwMode = true;
    // Without a settings file the dot is 1000 ms, so the gap becomes 1000 ms too. The rule asks
    // for a dot longer than the gap, and this tests its edge.
    Settings.KeyGapMs = Settings.DotLengthMs;  // equal is too long already
  }
  if (c.RepeatTooShort) {
    Settings.RepeatCount = 0;
    Settings.RepeatInterval = 1;
    Settings.DotLengthMs = 10'000;
    // Makes sure that these numbers do exceed the repeat time. If the rule changes, the test stops
    // here and not later at a puzzling missing message.
    ASSERT_TRUE(settings::RepeatTimeExceeded(Settings));
  }
  const settings::KeyerSettings before = Settings;
  bool mainVisible = false;
  bool clockRunning = false;
  // The state during the transmission can be seen only from inside the call: by the time Trigger()
  // returns, the window is back and its clock runs again.
  Windows.OnKeyForm = [&] {
    mainVisible = Form->isVisible();
    clockRunning = Form->ClockTimerEnabled();
  };
  // Answers the start time dialog with OK, which Later needs to go on.
  Windows.OnWindow = [&](ProgramWindow) { Run.DialogCancelled = false; };
  // Indexed by the value of Command, so the order must stay that of the enumeration: Now, Later,
  // Test, Qso.
  const char* items[] = {"Now", "Later", "Test", "QSO"};
  Trigger(Form->StartMenu, items[static_cast<int>(c.Start)]);

  // Later asks for the time before the settings are checked. In LaterDfcwGap the record therefore
  // holds the start time window although the start is then refused.
  const std::vector<std::string> dialog =
      c.Start == Command::Later ? std::vector<std::string>{WindowShown(ProgramWindow::StartTime)}
                                : std::vector<std::string>{};
  if (c.Error != nullptr) {
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{std::string("Error: ") + c.Error}));
    // An invalid colour means that the caller asked for none of its own.
    EXPECT_FALSE(Messages.Messages[0].Color.isValid()) << "button-face colour";
    EXPECT_FALSE(Messages.Messages[0].WithCancel);
    EXPECT_EQ(Windows.Shown, dialog) << "nothing starts";
    EXPECT_EQ(Settings.DotLengthMs, before.DotLengthMs);
    return;
  }
  EXPECT_TRUE(Messages.Messages.empty());
  std::vector<std::string> shown = dialog;
  shown.push_back("KeyForm " + std::to_string(c.KeyFormMode));
  EXPECT_EQ(Windows.Shown, shown);
  // StartNow is how the transmission window, opened in mode 0 for both Now and Later, can tell the
  // two apart.
  EXPECT_EQ(Run.StartNow, c.Start != Command::Later);
  // Test keeps the main window and its clock; the others hide both meanwhile.
  EXPECT_EQ(mainVisible, c.Start == Command::Test);
  EXPECT_EQ(clockRunning, c.Start == Command::Test);
  // Once the call is over, the window and its clock must be back, whichever command ran.
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(Form->ClockTimerEnabled());
}

INSTANTIATE_TEST_SUITE_P(Commands, MainWindowStart, ::testing::ValuesIn(StartCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainWindowTest, LaterCancelledInTheStartTimeDialogStartsNothingAndChecksNothing) {
  Start();
  Settings.DfcwMode = true;
  // A gap this long would be refused. That no message appears shows the check is not reached after
  // Cancel.
  Settings.KeyGapMs = Settings.DotLengthMs;
  Windows.OnWindow = [&](ProgramWindow) { Run.DialogCancelled = true; };
  Trigger(Form->StartMenu, "Later");
  EXPECT_EQ(Windows.Shown, (std::vector<std::string>{WindowShown(ProgramWindow::StartTime)}));
  EXPECT_TRUE(Messages.Messages.empty());
}

// The real start time dialog, closed by the window's close command while its
// modal loop runs, as the title bar's close button or Alt+F4 do: Cancel, so no
// transmission is scheduled, whatever time the field holds.
TEST_F(MainWindowTest, LaterClosedByTheCloseCommandStartsNothing) {
  // The dialog works on the same Settings and Run as the main window, so the Cancel it records is
  // the one the Later command reads.
  ui::DialogContext context{Settings, Run, Side, Messages, [this] { Windows.ShowKeyForm(); }, [] { return true; }};
  ui::TStartTimeForm dialog(context);
  // Nothing typed, a complete time and an incomplete one. The empty string leaves the field as the
  // dialog filled it.
  const char* const typed[] = {"", "235959", "99"};
  for (const char* text : typed) {
    Start();
    Settings.Texts[0] = "CQ";
    Settings.StartTime = "120000";
    Windows.Shown.clear();
    Windows.OnWindow = [&](ProgramWindow window) {
      ASSERT_EQ(window, ProgramWindow::StartTime);
      // Queued before exec(), which blocks; it then runs within the dialog's own loop, as a user's
      // click would. With the dialog as its context, the call is dropped should the dialog be
      // destroyed first.
      QTimer::singleShot(0, &dialog, [&] {
        if (*text != 0) QTest::keyClicks(&dialog.StartEdit, QString::fromLatin1(text));
        dialog.close();
      });
      dialog.exec();
    };
    Trigger(Form->StartMenu, "Later");
    EXPECT_EQ(Windows.Shown, (std::vector<std::string>{WindowShown(ProgramWindow::StartTime)}))
        << "no transmission window after closing with '" << text << "'";
    EXPECT_TRUE(Run.DialogCancelled) << text;
    // Even the complete time 23:59:59 that was typed must not replace the stored 12:00:00, as
    // closing counts as Cancel.
    EXPECT_EQ(Settings.StartTime.Str(), "120000") << text;
    EXPECT_TRUE(Messages.Messages.empty()) << text;
  }
}

// ------------------------------------------------------------ texts

TEST_F(MainWindowTest, TextMenuEditsTheTextsAndTheIdentifications) {
  Start();
  Settings.Texts[2] = "OLD";
  // Returns the text it was given with a word in front. The result "NEW OLD" therefore shows both
  // that the dialog received the present text and that its answer was stored.
  Windows.Edit = [](std::string_view text) { return "NEW " + std::string(text); };
  Trigger(Form->TextMenu, "Text 3");
  EXPECT_EQ(Windows.EditCaption, "Change Text 3");
  // Text n of the menu is kept at index n - 1, so Text 3 is Texts[2] and Text 10 is Texts[9].
  EXPECT_EQ(Settings.Texts[2], "NEW OLD");
  EXPECT_FALSE(Windows.EditingIdTextDuringEdit);

  // An answer of 80 characters, ten more than a text holds. The main window must take it without
  // an error and keep the first 70.
  Windows.Edit = [](std::string_view) { return std::string(80, 'E'); };
  Trigger(Form->TextMenu, "Text 10");
  EXPECT_EQ(Windows.EditCaption, "Change Text 10");
  EXPECT_EQ(Settings.Texts[9], std::string(70, 'E')) << "cut to 70 characters";

  Windows.Edit = [](std::string_view) { return std::string("DE G3XYZ"); };
  Trigger(Form->TextMenu, "Start ID");
  EXPECT_EQ(Windows.EditCaption, "Change Start ID");
  // The flag is up while the dialog is open and down again afterwards. The fake notes its value
  // during the call, as it could not be seen later.
  EXPECT_TRUE(Windows.EditingIdTextDuringEdit);
  EXPECT_FALSE(Run.EditingIdText);
  // An identification lives in two places: in the texts, after the ten numbered ones, and in its
  // own record. An edit must reach both, or the two would disagree.
  EXPECT_EQ(Settings.Texts[10], "DE G3XYZ");
  EXPECT_EQ(Settings.StartId.Text, "DE G3XYZ");

  Windows.Edit = [](std::string_view) { return std::string("SK"); };
  Trigger(Form->TextMenu, "Stop ID");
  EXPECT_EQ(Windows.EditCaption, "Change Stop ID");
  EXPECT_EQ(Settings.Texts[11], "SK");
  EXPECT_EQ(Settings.StopId.Text, "SK");
}

// ------------------------------------------------------------ exit and closing

TEST_F(MainWindowTest, ExitAsksAndCancelKeepsTheProgramRunning) {
  Start();
  QSignalSpy closed(Form.get(), &ui::TKestalForm::Closed);
  // Cancel in the Exit window: the main window stays and the Closed signal is not sent.
  Windows.OnWindow = [&](ProgramWindow window) {
    EXPECT_EQ(window, ProgramWindow::Exit);
    Run.DialogCancelled = true;
  };
  ExitItem()->trigger();
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(closed.count(), 0);

  Windows.OnWindow = [&](ProgramWindow) { Run.DialogCancelled = false; };
  ExitItem()->trigger();
  EXPECT_FALSE(Form->isVisible());
  // One signal in total, from the second, confirmed Exit.
  EXPECT_EQ(closed.count(), 1);
  EXPECT_TRUE(Form->HasClosed());
}

TEST_F(MainWindowTest, ClosingWithAPortOpenReleasesItThenSavesTheSettings) {
  Start();
  Run.PortOpen = true;
  Settings.Texts[0] = "TEST DE G3XYZ";
  const std::filesystem::path file = Dir / settings::SettingsFileName;
  // Checks the order from inside the release: the folder started empty, so a settings file found
  // at this point would have been written too early. Clearing PortOpen reports the port as
  // released.
  Windows.OnKeyForm = [&] {
    EXPECT_FALSE(std::filesystem::exists(file)) << "released before saving";
    Run.PortOpen = false;
  };
  Form->close();  // the close box asks nothing
  // Mode 2 is the call that releases the port at closing. No Exit window stands before it in the
  // record.
  EXPECT_EQ(Windows.Shown, (std::vector<std::string>{"KeyForm 2"}));
  ASSERT_TRUE(std::filesystem::exists(file));
  settings::KeyerSettings saved;
  // A new record and a new reader, so the text can have come only from the disk.
  settings::SettingsFile reread;
  ASSERT_TRUE(reread.Load(file, saved));
  EXPECT_EQ(saved.Texts[0], "TEST DE G3XYZ");
  EXPECT_TRUE(std::filesystem::exists(Dir / settings::SideConfigFileName));
  EXPECT_FALSE(Form->ClockTimerEnabled());
}

TEST_F(MainWindowTest, ClosingWithoutAPortOnlySaves) {
  Start();
  Form->close();
  // With no port open there is nothing to release, so the transmission window is not called.
  EXPECT_TRUE(Windows.Shown.empty());
  EXPECT_TRUE(std::filesystem::exists(Dir / settings::SettingsFileName));
  EXPECT_TRUE(Messages.Messages.empty());
}

// The XDG settings folder does not exist before the first save; the save makes it.
TEST_F(MainWindowTest, AFolderNotMadeYetIsMadeAtTheFirstSave) {
  const std::filesystem::path folder = Dir / "config" / "vorel";
  // Built by hand because ShowForm() would use the rig's own folder, which exists. Here two
  // levels, config and vorel, are missing.
  Form = std::make_unique<ui::TKestalForm>(Settings, Run, File, Side, folder, Clock, Health, Messages, Windows);
  Form->show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "nothing is made by starting";
  Form->close();
  // The text after << is evaluated only when the check fails, so front() is reached only with at
  // least one message in the list.
  EXPECT_TRUE(Messages.Messages.empty()) << MessageTexts().front();
  EXPECT_EQ(std::filesystem::file_size(folder / settings::SettingsFileName), settings::SettingsFileSize);
  EXPECT_TRUE(std::filesystem::exists(folder / settings::SideConfigFileName));
}

// Losing the settings unnoticed would lose the user's texts: the failure is shown.
TEST_F(MainWindowTest, SettingsThatCannotBeSavedAreReported) {
  Start();
  // Made after Start(), so loading finds no file and has nothing to report. The one message below
  // therefore comes from the save.
  std::filesystem::create_directory(Dir / settings::SettingsFileName);  // in the file's way
  Form->close();
  ASSERT_EQ(Messages.Messages.size(), 1u);
  EXPECT_EQ(Messages.Messages[0].Caption, "Warning");
  EXPECT_TRUE(Messages.Messages[0].Text.startsWith("Settings could not be saved : "));
  EXPECT_FALSE(Messages.Messages[0].WithCancel);
}

TEST_F(MainWindowTest, ALostLineStaysInRedUntilTheNextTransmission) {
  Start();
  EXPECT_FALSE(Form->FailureLabel.isVisible());
  Form->ShowLineFailure(QStringLiteral("COM1 lost at 03:12:44: Input/output error"));
  EXPECT_TRUE(Form->FailureLabel.isVisible());
  EXPECT_EQ(Form->FailureLabel.text(), "COM1 lost at 03:12:44: Input/output error");
  EXPECT_EQ(Form->FailureLabel.palette().color(QPalette::WindowText), QColor(Qt::red));
  // Sets the records as an opened port would leave them, without going through the port dialog,
  // which would clear the line by itself.
  Settings.PortNumber = 1;
  Run.PortOpen = true;
  Trigger(Form->StartMenu, "Now");
  EXPECT_FALSE(Form->FailureLabel.isVisible()) << "a new transmission has its own outcome";
}

// ------------------------------------------------------------ the clock

const hw::ClockHealthState Unsynchronised{.Known = true, .Synchronised = false, .EstimatedErrorUs = 16'000'000};

TEST_F(MainWindowTest, TheTimeAndItsHealthAtTheFootOfTheWindow) {
  // Given in microseconds and shown in milliseconds: 3,000 becomes 3 ms in the label.
  Health.State.EstimatedErrorUs = 3'000;
  Start();
  Form->ClockTimerTimer();
  EXPECT_TRUE(Form->ClockHealthLabel.isVisible());
  EXPECT_TRUE(Form->TimeLabel.isVisible());
  EXPECT_EQ(Form->TimeLabel.text(), "12:00:00");
  EXPECT_EQ(Form->ClockHealthLabel.text(), "clock synchronised, \u00b13 ms");
  // Kept for the last check, which expects this same colour again, whatever the theme of the
  // desktop makes it.
  const QColor normal = Form->ClockHealthLabel.palette().color(QPalette::WindowText);
  EXPECT_NE(normal, QColor(Qt::red));
  EXPECT_FALSE(Form->FailureLabel.isVisible()) << "nothing has failed";

  Health.State = Unsynchronised;
  // Moves on to the next second, so that the new state is asked for at the tick.
  Clock.Advance(1000);
  Form->ClockTimerTimer();
  EXPECT_EQ(Form->TimeLabel.text(), "12:00:01");
  EXPECT_EQ(Form->ClockHealthLabel.text(), "clock NOT synchronised");
  EXPECT_EQ(Form->ClockHealthLabel.palette().color(QPalette::WindowText), QColor(Qt::red));

  Health.State = hw::ClockHealthState{};
  Clock.Advance(1000);  // the kernel is asked as the second turns over
  Form->ClockTimerTimer();
  EXPECT_EQ(Form->ClockHealthLabel.text(), "clock state unknown");
  // The red of the previous state must go again: it stands for a clock known to be off, not for
  // one whose state cannot be told.
  EXPECT_EQ(Form->ClockHealthLabel.palette().color(QPalette::WindowText), normal) << "not known to be wrong";
}

// [clock] time=utc: the clock is set to UTC, and every time shown says so.
TEST_F(MainWindowTest, UtcFromVorelIniAndFromTheSyncDialog) {
  // Set before the window is created, so that Run.UtcTimes is already true when it is first looked
  // at.
  Side.SetValue("clock", "time", "utc");
  Start();
  EXPECT_TRUE(Run.UtcTimes);
  std::vector<bool> told;
  // Installed after the start, so the list holds just what the Sync. dialog brings about.
  Form->UseUtcClock = [&told](bool utc) { told.push_back(utc); };
  Form->ClockTimerTimer();
  EXPECT_EQ(Form->windowTitle(), "Vorel    (V3.17)            12:00:00 UTC");
  EXPECT_EQ(Form->TimeLabel.text(), "12:00:00 UTC");

  Windows.OnWindow = [this](ProgramWindow window) {
    if (window == ProgramWindow::Sync) Side.SetValue("clock", "time", "local");  // as its OK does
  };
  Trigger(Form->SetupMenu, "Sync.");
  EXPECT_EQ(Windows.Shown.back(), WindowShown(ProgramWindow::Sync));
  EXPECT_FALSE(Run.UtcTimes);
  // Exactly one call, with false: the change to local time is passed on once.
  EXPECT_EQ(told, std::vector<bool>{false});
  // The title still needs a tick before it drops the UTC mark.
  Form->ClockTimerTimer();
  EXPECT_EQ(Form->windowTitle(), "Vorel    (V3.17)            12:00:00");
}

// Asks says whether the question must appear, Starts whether a transmission must follow. Where no
// question is expected, Answer is No, so that a question asked by mistake would also prevent the
// start.
struct ClockStartCase {
  const char* Name;
  const char* Item;  // Start menu item
  std::uint8_t SyncPeriod;
  bool Synchronised;
  QMessageBox::StandardButton Answer;
  bool Asks;
  bool Starts;
  bool Digital = false;  // the digital beacon chosen: its periods are times of day
};

// The question needs two things: a clock that is not synchronised and a start bound to a time of
// day. Later is always bound to one, Now and QSO when a sync period is set, and Now also with the
// digital beacon. Test starts without asking even with a sync period. NowUnsynchronised has no
// instant to miss, and NowSynchronisedClock has one but a good clock.
const ClockStartCase ClockStartCases[] = {
    {"NowUnsynchronised", "Now", 0, false, QMessageBox::No, false, true},  // starts on no instant
    {"NowSynchronisedClock", "Now", 3, true, QMessageBox::No, false, true},
    {"NowOnASyncInstantNo", "Now", 3, false, QMessageBox::No, true, false},
    {"NowOnASyncInstantYes", "Now", 3, false, QMessageBox::Yes, true, true},
    {"LaterSynchronisedClock", "Later", 0, true, QMessageBox::No, false, true},
    {"LaterNo", "Later", 0, false, QMessageBox::No, true, false},
    {"LaterYes", "Later", 0, false, QMessageBox::Yes, true, true},
    {"QsoOnASyncInstantNo", "QSO", 4, false, QMessageBox::No, true, false},
    {"QsoWithoutSync", "QSO", 0, false, QMessageBox::No, false, true},
    {"TestNeverAsks", "Test", 4, false, QMessageBox::No, false, true},
    {"NowDigitalNo", "Now", 0, false, QMessageBox::No, true, false, true},
    {"NowDigitalYes", "Now", 0, false, QMessageBox::Yes, true, true, true},
    {"NowDigitalSynchronisedClock", "Now", 0, true, QMessageBox::No, false, true, true},
};

class MainWindowClockStart : public MainWindowTest, public ::testing::WithParamInterface<ClockStartCase> {};

TEST_P(MainWindowClockStart, AStartOnTheTimeOfDayAsksFirstWhenTheClockRunsFree) {
  const ClockStartCase& c = GetParam();
  Start();
  Settings.Texts[0] = "CQ";
  // Set after Start(), as loading would overwrite them. The same holds for the digital settings
  // below.
  Settings.SyncPeriod = c.SyncPeriod;
  if (c.Digital) {
    Settings.Digital = testing_support::DigitalSettings(digital::DigitalMode::Fst4w300).Digital;
  }
  if (!c.Synchronised) Health.State = Unsynchronised;
  Windows.OnWindow = [&](ProgramWindow) { Run.DialogCancelled = false; };
  // Must exist before the command is triggered, because the question blocks the command until it
  // is answered.
  ClockPrompt prompt(c.Answer);
  Trigger(Form->StartMenu, c.Item);
  QCoreApplication::processEvents();  // a question that never came: the answerer finds no box
  if (c.Asks) {
    EXPECT_EQ(prompt.Asked,
              "The clock is not synchronised: the transmission may start off its instant. Start anyway?");
    EXPECT_EQ(prompt.Buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(prompt.Default) << "Enter must not start by chance";
  } else {
    EXPECT_TRUE(prompt.Asked.isEmpty()) << prompt.Asked.toStdString();
  }
  // Looks for the transmission window alone, since Later also records its start time dialog.
  const bool started =
      std::find_if(Windows.Shown.begin(), Windows.Shown.end(),
                   [](const std::string& shown) { return shown.starts_with("KeyForm"); }) != Windows.Shown.end();
  EXPECT_EQ(started, c.Starts);
}

INSTANTIATE_TEST_SUITE_P(Commands, MainWindowClockStart, ::testing::ValuesIn(ClockStartCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ------------------------------------------------------------ special files

struct SpecialFileCase {
  // Place puts the special file at the path it is given, before anything is loaded. Reason is the
  // middle of the expected warning, between the path and the sentence about the defaults.
  const char* Name;
  const char* File;  // VOREL.SET or vorel.ini
  std::function<void(const std::filesystem::path&)> Place;
  const char* Reason;  // nullptr: no message (a link to /dev/null)
};

const SpecialFileCase SpecialFileCases[] = {
    {"SetFifo", settings::SettingsFileName, [](const auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
     " is a FIFO, not a regular file"},
    {"IniFifo", settings::SideConfigFileName, [](const auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
     " is a FIFO, not a regular file"},
    {"SetFolder", settings::SettingsFileName, [](const auto& p) { std::filesystem::create_directory(p); },
     " is a folder, not a regular file"},
    // Root reads a chmod 000 file; a read of /proc/self/mem at offset 0 fails for everyone.
    {"SetUnreadable", settings::SettingsFileName,
     [](const auto& p) { std::filesystem::create_symlink("/proc/self/mem", p); }, " cannot be read: Input/output error"},
    {"SetNeverSaved", settings::SettingsFileName, [](const auto& p) { std::filesystem::create_symlink("/dev/null", p); },
     nullptr},
};

class MainWindowSpecialFile : public MainWindowTest, public ::testing::WithParamInterface<SpecialFileCase> {
 protected:
  // A FIFO opened the blocking way would wait for a writer forever.
  void SetUp() override { alarm(20); }
  // Cancels the pending alarm, which would otherwise end the whole test program 20 seconds after
  // SetUp, in the middle of some later test.
  void TearDown() override { alarm(0); }
};

TEST_P(MainWindowSpecialFile, DefaultsOneWarningAndTheFileKept) {
  const SpecialFileCase& c = GetParam();
  const std::filesystem::path path = Dir / c.File;
  c.Place(path);
  // Looks at the link itself and not at what it points to. A save that put a regular file in place
  // of the link to /dev/null would show up as another kind.
  const auto kind = std::filesystem::symlink_status(path).type();
  Side.Load(Dir / settings::SideConfigFileName);  // as the program does before the window
  Start();
  QCoreApplication::processEvents();
  EXPECT_EQ(Settings.DotLengthMs, 1000);
  // An unread vorel.ini may map COM1 elsewhere: no default device is guessed.
  EXPECT_EQ(Side.PortDevice("COM1"),
            std::string_view(c.File) == settings::SideConfigFileName && c.Reason != nullptr ? "" : "/dev/ttyS0");
  // The full text is compared: for SetFolder it is the path, " is a folder, not a regular file"
  // and the promise to leave the file alone. The link to /dev/null expects no message.
  const std::vector<std::string> expected =
      c.Reason == nullptr ? std::vector<std::string>{}
                          : std::vector<std::string>{"Warning: " + path.string() + c.Reason +
                                                     "; the defaults are used for this run and the file is left as "
                                                     "it is"};
  EXPECT_EQ(MessageTexts(), expected);

  // A change worth saving, so that the close has a reason to write and the file is seen to be kept
  // all the same.
  Settings.Texts[0] = "CHANGED";
  Form->close();
  EXPECT_EQ(MessageTexts(), expected) << "said once, at the start; the close saves the other file quietly";
  EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << "left as it was";
  const char* other =
      std::string_view(c.File) == settings::SettingsFileName ? settings::SideConfigFileName : settings::SettingsFileName;
  // One file that cannot be used must not keep the other from being saved.
  EXPECT_TRUE(std::filesystem::is_regular_file(Dir / other)) << other << " is still saved";
}

INSTANTIATE_TEST_SUITE_P(Files, MainWindowSpecialFile, ::testing::ValuesIn(SpecialFileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A VOREL.SET of another size (a cut copy, say) may hold the only copy of the
// user's texts: the close asks before writing over it, and Cancel keeps it.
struct OddSizeCase {
  // Size is the length in bytes of the file found at the start, and Replace is what the user
  // answers when asked at closing.
  const char* Name;
  std::size_t Size;
  bool Replace;  // the answer at closing
};

class MainWindowOddSizeFile : public MainWindowTest, public ::testing::WithParamInterface<OddSizeCase> {};

TEST_P(MainWindowOddSizeFile, TheCloseAsksBeforeWritingOverIt) {
  const OddSizeCase& c = GetParam();
  const std::filesystem::path path = Dir / settings::SettingsFileName;
  const std::string bytes(c.Size, 'T');
  std::ofstream(path, std::ios::binary) << bytes;
  Start();
  EXPECT_EQ(Settings.DotLengthMs, 1000);
  // Fatal, because the checks below read the first message. That one only informs; the question
  // with a Cancel button comes at the close.
  ASSERT_EQ(Messages.Messages.size(), 1u) << "said at the start";
  EXPECT_FALSE(Messages.Messages[0].WithCancel);
  EXPECT_TRUE(Messages.Messages[0].Text.startsWith(QString::fromStdString(path.string() + " is "))) << Messages.Messages[0].Text.toStdString();

  Settings.Texts[0] = "CHANGED";
  // Cancel keeps the old file, so the answer is the opposite of Replace. It is set after the start
  // and applies to the question at closing.
  Messages.AnswerCancel = !c.Replace;
  Form->close();
  ASSERT_EQ(Messages.Messages.size(), 2u);
  EXPECT_TRUE(Messages.Messages[1].WithCancel);
  EXPECT_TRUE(Messages.Messages[1].Text.endsWith("Replace it with the settings of this run?"));
  std::ifstream in(path, std::ios::binary);
  // Read in binary to the end, so the comparison covers the length as well as the content; for
  // EmptyKept both are empty strings.
  const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!c.Replace) {
    EXPECT_EQ(after, bytes) << "kept byte for byte";
    return;
  }
  // After a replacement the file must load again as proper settings and hold the text of this run.
  settings::KeyerSettings saved;
  settings::SettingsFile reread;
  ASSERT_TRUE(reread.Load(path, saved));
  EXPECT_EQ(saved.Texts[0], "CHANGED");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowOddSizeFile,
                         ::testing::Values(OddSizeCase{"ShortKept", 899, false}, OddSizeCase{"LongKept", 1800, false},
                                           OddSizeCase{"EmptyKept", 0, false},
                                           OddSizeCase{"ShortReplaced", 899, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// vorel.ini unread: the port it may map elsewhere opens at its default device
// only when the user says so.
TEST_F(MainWindowTest, AnUnreadVorelIniAsksBeforeTheDefaultDevice) {
  // Refusal comes first, then consent. The two passes share the rig, so each begins by emptying
  // the records and writing the settings again, as the close of the first pass is not to decide
  // what the second one loads.
  for (const bool agree : {false, true}) {
    Windows.Shown.clear();
    Messages.Messages.clear();
    settings::KeyerSettings saved;
    saved.PortNumber = 2;
    WriteSettingsFile(saved);
    const std::filesystem::path ini = Dir / settings::SideConfigFileName;
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first zero, after three bytes instead of six.
    std::ofstream(ini, std::ios::binary) << std::string("\xFF\xFE[\0p\0", 6);
    Side.Load(ini);
    Messages.AnswerCancel = !agree;
    // Runs only after consent. By then the port must resolve to its default device, which an
    // unread vorel.ini otherwise withholds.
    Windows.OnKeyForm = [&] {
      EXPECT_EQ(Side.PortDevice("COM2"), "/dev/ttyS1") << "what the user agreed to";
      Run.PortOpen = true;
    };
    Start();
    // The order matters too: first the warning about the file, then the question about the port.
    ASSERT_EQ(Messages.Messages.size(), 2u) << agree;
    EXPECT_FALSE(Messages.Messages[0].WithCancel) << "the file's problem";
    EXPECT_TRUE(Messages.Messages[1].WithCancel);
    EXPECT_EQ(Messages.Messages[1].Text.toStdString(),
              "COM2 is not opened at its default device /dev/ttyS1: vorel.ini, which may name another, could not be "
              "read. Open COM2 at /dev/ttyS1 all the same?");
    // After a refusal the transmission window is not called at all, so the port is not even tried.
    EXPECT_EQ(Windows.Shown, agree ? std::vector<std::string>{"KeyForm 1"} : std::vector<std::string>{}) << agree;
    EXPECT_EQ(Form->StartEnabled(), agree);
    // Marks the port as closed, so that closing the window does not call the hook above again to
    // release it.
    Run.PortOpen = false;
    Form->close();
    std::ifstream in(ini, std::ios::binary);
    // Compared with the same six bytes in both passes: consent covers the device, not the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              std::string("\xFF\xFE[\0p\0", 6))
        << "never saved over";
  }
}

}  // namespace
}  // namespace vorel::testing
