// The transmission window: set-up of every mode, the port windows, Cancel,
// the close check and the progress display.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <cerrno>

#include "core/TextConv.h"
#include "core/Ticks.h"
#include "support/DigitalSettings.h"
#include "transmit/KeyFormFixture.h"

namespace vorel::testing {
namespace {

using transmit::BitBtnKind;

// ---------------------------------------------------------------- set-ups

struct SetupCase {
  const char* Name;
  std::uint8_t Mode;
  // False means the transmission waits for Settings.StartTime.
  bool StartNow;
  bool Dfcw;
  // Compared as a whole set, so a control left visible by mistake fails the test just as a missing
  // one does.
  std::set<std::string> Shown;
  const char* Caption;  // after the activation and, where it runs, one tick of the caption clock
  BitBtnKind CancelKind;
  const char* CancelCaption;
  const char* SpeedCaption;  // nullptr: SpeedLabel hidden
};

const SetupCase SetupCases[] = {
    {"TransmitNow", 0, true, false,
     {"GrayLabel", "SpeedLabel", "TextLabel", "RepeatLabel", "CancelBitBtn", "Timeline", "LiveView"},
     "Vorel (V3.17) : Transmitting (started at 12:00:00)", BitBtnKind::Cancel, "Cancel", "QRSS : 3 s dot"},
    {"TransmitLaterDfcw", 0, false, true,
     {"GrayLabel", "SpeedLabel", "TextLabel", "RepeatLabel", "CancelBitBtn", "Timeline", "LiveView"},
     "Vorel (V3.17) : Transmission will start at 14:21:30            12:00:00", BitBtnKind::Cancel, "Cancel",
     "DFCW : 3 s dot"},
    {"OpenPort", 1, true, false, {"MsgLabel", "CancelBitBtn"}, "Initializing serial port", BitBtnKind::Ok,
     "OK", nullptr},
    {"ReleasePort", 2, true, false, {"MsgLabel", "CancelBitBtn"}, "Releasing serial port", BitBtnKind::Ok,
     "OK", nullptr},
    {"Test", 3, true, false,
     {"CancelBitBtn", "PushPttButton", "ReleasePttButton", "PushKeyButton", "ReleaseKeyButton", "LiveView"},
     "Transmitter test", BitBtnKind::Cancel, "Cancel", nullptr},
    {"QsoDfcw", 4, true, true,
     {"GrayLabel", "SpeedLabel", "TextEdit", "CancelBitBtn", "EditBitBtn", "TxBitBtn", "Timeline", "LiveView"},
     "Vorel (V3.17) : QSO mode (DFCW : 3 s dot)        12:00:00", BitBtnKind::Cancel, "Cancel", "Text :"},
};

// The digital beacon names its mode and its period where a text names its dot.
TEST_F(KeyFormTest, ADigitalTransmissionNamesItsModeAndPeriod) {
  const std::pair<digital::DigitalMode, const char*> modes[] = {
      {digital::DigitalMode::Wspr2, "WSPR-2 : 2 min period"},
      {digital::DigitalMode::Fst4w300, "FST4W-300 : 5 min period"},
      {digital::DigitalMode::Fst4w1800, "FST4W-1800 : 30 min period"},
  };
  Run.PortOpen = true;
  for (const auto& [mode, caption] : modes) {
    Settings.Digital = testing_support::DigitalSettings(mode).Digital;
    Open(0);
    EXPECT_EQ(Form.SpeedLabel.text().toStdString(), caption);
    Form.CancelBitBtn.click();
  }
  Settings.Digital.reset();
  Open(0);
  EXPECT_EQ(Form.SpeedLabel.text(), "QRSS : 1 s dot") << "the Morse mode again";
}

// Each set-up, on a fresh window and on one reused after another mode.
class KeyFormSetup : public KeyFormTest,
                     public ::testing::WithParamInterface<std::tuple<SetupCase, int>> {};

TEST_P(KeyFormSetup, ShowsItsControlsCaptionAndButtons) {
  // before is the mode shown first in the same window, or -1 for a window that has not been used.
  const auto& [c, before] = GetParam();
  Settings.PortNumber = 1;
  Settings.DotLengthMs = 3500;  // 3 s in the labels: whole seconds, cut
  if (before >= 0) {
    Open(static_cast<std::uint8_t>(before));
    // Leaves a preview text behind in the QSO window. The transmit mode opened next must replace
    // it with "Text : ", which is checked further down.
    Form.TextEditClick();  // the QSO preview writes into TextLabel
    Form.CancelBitBtn.click();
    ASSERT_FALSE(Form.isVisible());
  }
  // Has to come after the earlier showing, since a QSO window opened before would have emptied it
  // again.
  Settings.StartTime = "142130";  // as Start > Later's dialog leaves it (QSO mode empties it)
  Settings.DfcwMode = c.Dfcw;
  Settings.KeyGapMs = 500;
  Open(c.Mode, c.StartNow);
  if (Form.ShowTimerEnabled()) Form.ShowTimerTimer();  // the caption clock, where it runs

  EXPECT_EQ(ShownControls(), c.Shown);
  EXPECT_EQ(Form.windowTitle().toStdString(), c.Caption);
  EXPECT_EQ(Form.CancelBitBtn.Kind(), c.CancelKind);
  EXPECT_EQ(Form.CancelBitBtn.text().toStdString(), c.CancelCaption);
  // A row without a speed caption needs no check here, as its Shown set lacks SpeedLabel and
  // already demands that it is hidden.
  if (c.SpeedCaption != nullptr) {
    EXPECT_EQ(Form.SpeedLabel.text().toStdString(), c.SpeedCaption);
  }
  if (c.Mode == 0) {
    EXPECT_EQ(Form.TextLabel.text(), "Text : ");
  }
  if (c.Mode == 4) {
    EXPECT_EQ(Form.EditBitBtn.Kind(), BitBtnKind::Retry);
    EXPECT_EQ(Form.EditBitBtn.text(), "Speed");
    EXPECT_EQ(Form.TxBitBtn.Kind(), BitBtnKind::Retry);
    EXPECT_EQ(Form.TxBitBtn.text(), "TX");
  }
  // The port windows report their result in MsgLabel, so they are left out. In the other modes
  // these labels must be empty, or text from an earlier showing could come through.
  if (c.Mode != 1 && c.Mode != 2) {
    for (const QLabel* label : {&Form.BlueLabel, &Form.BlackLabel, &Form.MsgLabel}) {
      EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, KeyFormSetup,
                         ::testing::Combine(::testing::ValuesIn(SetupCases), ::testing::Values(-1, 3, 4)),
                         [](const auto& info) {
                           const int before = std::get<1>(info.param);
                           // Test names must be unique within the suite, so the earlier mode is
                           // added, as in "TestAfter3". The -1 gets no suffix, because a minus
                           // sign is not allowed in a name.
                           return std::string(std::get<0>(info.param).Name) +
                                  (before < 0 ? "" : "After" + std::to_string(before));
                         });

TEST_F(KeyFormTest, ImmediateStartFixesTheCaptionWithoutTheClock) {
  // Starting now leaves nothing to count down to: the caption names the start once, and only the
  // key timer has to run.
  Open(0);
  EXPECT_FALSE(Form.ShowTimerEnabled());
  EXPECT_TRUE(Form.KeyTimerEnabled());
  EXPECT_EQ(Form.windowTitle(), "Vorel (V3.17) : Transmitting (started at 12:00:00)");
}

TEST_F(KeyFormTest, CaptionClockReadsVorelWhileMinimised) {
  Settings.StartTime = "142130";
  Open(0, false);
  // The title bar offers it, and still the close command.
  EXPECT_TRUE(Form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(Form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  // While minimised the window's caption is reduced to the bare name, and the next run of the
  // caption clock after restoring must bring back the full text with the current time, here five
  // seconds later.
  Form.setWindowState(Qt::WindowMinimized);
  Form.ShowTimerTimer();
  EXPECT_EQ(Form.windowTitle(), "Vorel");
  Form.setWindowState(Qt::WindowNoState);
  Clock.Advance(5000);
  Form.ShowTimerTimer();
  EXPECT_EQ(Form.windowTitle(), "Vorel (V3.17) : Transmission will start at 14:21:30            12:00:05");
}

// In UTC both the caption's time and the clock after it say so.
TEST_F(KeyFormTest, CaptionAndItsClockSayUtc) {
  Run.UtcTimes = true;
  Settings.StartTime = "142130";
  Open(0, false);
  Clock.Advance(5000);
  Form.ShowTimerTimer();
  EXPECT_EQ(Form.windowTitle(), "Vorel (V3.17) : Transmission will start at 14:21:30 UTC            12:00:05 UTC");
}

// ---------------------------------------------------------------- port windows

struct OpenCase {
  const char* Name;
  std::uint8_t PortNumber;
  // The user answers the warning with Cancel; the port is then not touched, whatever Opens says.
  bool Decline;
  // What the fake port answers when asked to open.
  bool Opens;
  const char* Title;
  const char* Warning;
  const char* Result;
  bool PortOpen;
  // The same number as before in every row: neither a refusal nor a failure makes the settings
  // forget the chosen port.
  std::uint8_t PortNumberAfter;
  // Port calls after the leading "release", which the test adds itself. Empty means that no call
  // at all is expected, not even that release.
  std::vector<std::string> Calls;
};

const OpenCase OpenCases[] = {
    {"Declined", 3, true, true, "Initializing serial port",
     "Port outputs can be unstable during initialisation of COM3, beware of unintentional transmitting !",
     "Initialisation of COM3 Cancelled", false, 3, {}},
    {"OpenedLpt2", 21, false, true, "Initializing parallel port",
     "Port outputs can be unstable during initialisation of LPT2, beware of unintentional transmitting !",
     "Initialisation of LPT2 successful", true, 21, {"open LPT2", "key off", "ptt off"}},
    {"OpenedGpio", settings::GpioPortNumber, false, true, "Initializing GPIO port",
     "GPIO lines are taken with key and PTT/DFCW off; check the wiring, beware of unintentional transmitting !",
     "Initialisation of GPIO successful", true, settings::GpioPortNumber, {"open GPIO", "key off", "ptt off"}},
    {"Failed", 1, false, false, "Initializing serial port",
     "Port outputs can be unstable during initialisation of COM1, beware of unintentional transmitting !",
     "Initialisation of COM1 failed", false, 1, {"open COM1"}},
};

class KeyFormOpenPort : public KeyFormTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(KeyFormOpenPort, WarnsOpensAndReports) {
  const OpenCase& c = GetParam();
  Settings.PortNumber = c.PortNumber;
  Messages.AnswerCancel = c.Decline;
  Port.OpenResult = c.Opens;
  // Runs while the warning is on the screen. A visible OK button at that moment would let the
  // window be closed before the question is answered.
  Messages.OnShow = [this] { EXPECT_FALSE(Form.CancelBitBtn.isVisible()) << "OK before the answer"; };
  // The warning, the answer and the opening all take place inside this call, so everything can be
  // checked as soon as it returns.
  Open(1);

  ASSERT_EQ(Messages.Messages.size(), 1u);
  const FakeMessageBox::Message& warning = Messages.Messages[0];
  EXPECT_EQ(warning.Caption, "---  WARNING  ---  WARNING  --- WARNING  --- WARNING  ---");
  EXPECT_EQ(warning.Text.toStdString(), c.Warning);
  EXPECT_EQ(Form.windowTitle().toStdString(), c.Title);
  EXPECT_EQ(warning.Color, QColor(255, 0, 0));
  EXPECT_TRUE(warning.WithCancel);
  EXPECT_EQ(Form.MsgLabel.text().toStdString(), c.Result);
  EXPECT_EQ(Run.PortOpen, c.PortOpen);
  EXPECT_EQ(Settings.PortNumber, c.PortNumberAfter);
  // The port held since start-up is let go before another is opened.
  std::vector<std::string> expected = c.Calls;
  if (!expected.empty()) expected.insert(expected.begin(), "release");
  EXPECT_EQ(PortCalls(), expected);
  // A failure says why, under the result, so the user knows what to fix.
  EXPECT_EQ(Form.ReasonLabel.isVisible(), !c.Opens && !c.Decline);
  if (!c.Opens) {
    EXPECT_EQ(Form.ReasonLabel.text().toStdString(), Port.Reason);
  }
  EXPECT_TRUE(Form.CancelBitBtn.isVisible());
  // The button must lie below the reason where one is shown; without one, any position below the
  // top edge will do.
  EXPECT_GT(Form.CancelBitBtn.y(), Form.ReasonLabel.isVisible() ? Form.ReasonLabel.y() : 0);
  EXPECT_EQ(Form.CancelBitBtn.text(), "OK");

  // OK closes; the next showing has no reason left over.
  QTest::mouseClick(&Form.CancelBitBtn, Qt::LeftButton);
  EXPECT_FALSE(Form.isVisible());
  // Opens the same window again with a port that works. The row "Failed" is the telling one here,
  // since its reason must have gone and the height must be the 130 of a window without one.
  Settings.PortNumber = 1;
  Port.OpenResult = true;
  Messages.AnswerCancel = false;
  Open(1);
  EXPECT_FALSE(Form.ReasonLabel.isVisible());
  EXPECT_EQ(Form.height(), 130);
}

INSTANTIATE_TEST_SUITE_P(Answers, KeyFormOpenPort, ::testing::ValuesIn(OpenCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The program ended by a signal while the warning was up: that is no
// consent, so no port opens and the configured one stays in the settings.
TEST_F(KeyFormTest, ProgramEndingDuringThePortWarningOpensNothing) {
  Settings.PortNumber = 3;
  Port.OpenResult = false;
  // Closes the window from inside the warning, the way the end of the program would reach it.
  Messages.OnShow = [this] { Form.SwitchOffAndClose(); };
  Open(1);
  const std::vector<std::string> calls = PortCalls();
  // Only the opening is counted, because switching off on the way out may leave calls of its own
  // in the log.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "open COM3"), 0);
  EXPECT_FALSE(Run.PortOpen);
  EXPECT_EQ(Settings.PortNumber, 3);
  EXPECT_FALSE(Form.isVisible());
}

TEST_F(KeyFormTest, ReleaseSwitchesTheLinesOffThenReleasesAndReports) {
  struct Case {
    std::uint8_t PortNumber;
    bool Released;
    const char* Caption;
    const char* Result;
  };
  // Covers both port families and both results. The failing release differs in the message alone:
  // the same calls are made and the port counts as closed afterwards.
  for (const Case& c : {Case{1, true, "Releasing serial port", "Release of COM1 successful"},
                        Case{21, false, "Releasing parallel port", "Release of LPT2 failed"}}) {
    Settings.PortNumber = c.PortNumber;
    Port.CloseOk = c.Released;
    // The log is compared as a whole below, so calls from the previous round must not be in it.
    ClearCalls();
    // Set anew in each round, because the release before has cleared it.
    Run.PortOpen = true;
    Open(2);
    EXPECT_EQ(Form.windowTitle().toStdString(), c.Caption);
    EXPECT_EQ(Form.MsgLabel.text().toStdString(), c.Result);
    // The order matters: the lines have to go off while the port is still held, since after the
    // release it can no longer be switched.
    EXPECT_EQ(PortCalls(), (std::vector<std::string>{"key off", "ptt off", "release"}));
    EXPECT_FALSE(Run.PortOpen) << "a failed release counts as released";
    EXPECT_TRUE(Messages.Messages.empty()) << "no warning before a release";
    Form.CancelBitBtn.click();
    EXPECT_FALSE(Form.isVisible());
  }
}

// ---------------------------------------------------------------- Cancel and closing

TEST_F(KeyFormTest, CancelDuringTransmissionSwitchesEverythingOffAndCloses) {
  // With a sidetone set, the test can also see that the speaker falls silent.
  Settings.SidetoneHz = 800;
  Run.PortOpen = true;
  Open(0);
  // Cancels with the key down, when the key, the PTT and the tone are all on and each has to be
  // switched off.
  ASSERT_TRUE(TickUntil([this] { return LastPortCall() == "key on"; }));
  ASSERT_EQ(LastSpeakerCall(), "tone 800");
  const std::size_t before = PortCalls().size();

  QTest::mouseClick(&Form.CancelBitBtn, Qt::LeftButton);

  const std::vector<std::string> calls = PortCalls();
  // Only the calls since the click are compared. There must be exactly two, with the key going off
  // before the PTT.
  EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
            (std::vector<std::string>{"key off", "ptt off"}));
  EXPECT_EQ(LastSpeakerCall(), "off");
  EXPECT_FALSE(Form.isVisible());
  EXPECT_TRUE(Run.DialogCancelled);
  EXPECT_FALSE(Form.KeyTimerEnabled());
  EXPECT_FALSE(Form.ShowTimerEnabled());
  // Runs on for 50 ticks to catch an engine that was left active and would key again behind the
  // closed window.
  for (int i = 0; i < 50; ++i) Tick();
  EXPECT_EQ(PortCalls().size(), before + 2) << "nothing resumes after Cancel";
}

// A parallel port chosen but not opened is switched all the same, so Cancel
// switches it off too, and the sidetone with it.
TEST_F(KeyFormTest, CancelWithoutOpenPortStillSwitchesOffWhatTheTestDrove) {
  Settings.PortNumber = 20;
  Settings.SidetoneHz = 800;
  Run.PortOpen = false;
  Open(3);
  Form.PushKeyButton.click();
  ASSERT_EQ(LastPortCall(), "key on");
  Form.CancelBitBtn.click();
  // The PTT is switched off although only the key was pushed by hand: Cancel drops both lines
  // without asking which one was used.
  EXPECT_EQ(LastPortCall(), "ptt off");
  const std::vector<std::string> calls = PortCalls();
  // As "ptt off" is the last call, finding "key off" anywhere in the log means it came earlier.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "key off"), calls.end());
  EXPECT_EQ(LastSpeakerCall(), "off");
  EXPECT_FALSE(Form.isVisible());
}

TEST_F(KeyFormTest, CloseCommandIsRefusedWhileCloseAllowedIsFalse) {
  for (const std::uint8_t mode : std::initializer_list<std::uint8_t>{0, 1, 3, 4}) {
    SCOPED_TRACE(mode);
    Settings.PortNumber = 1;
    Open(mode);
    // Both ways past the buttons are tried, the window's close command and the dialog's reject.
    // Each must leave the window open, as only the button may set CloseAllowed.
    Form.close();  // the title bar's close, Alt+F4
    EXPECT_TRUE(Form.isVisible());
    Form.reject();
    EXPECT_TRUE(Form.isVisible());
    EXPECT_FALSE(State.CloseAllowed);
    // The port window carries an OK button instead of Cancel, so Escape has nothing to press and
    // Return does the closing. In the other modes Escape stands for Cancel.
    if (mode == 1) {
      QTest::keyClick(&Form, Qt::Key_Escape);  // no Cancel button: nothing
      EXPECT_TRUE(Form.isVisible());
      QTest::keyClick(&Form, Qt::Key_Return);  // OK is the default button
    } else {
      QTest::keyClick(&Form, Qt::Key_Escape);  // Escape presses Cancel
    }
    EXPECT_FALSE(Form.isVisible());
    // True once the window has closed. The next round expects false again right after Open, so a
    // flag left over from this closing would be noticed.
    EXPECT_TRUE(State.CloseAllowed);
  }
}

// While the transmitter may key, the focus starts on Cancel, visibly (Tab
// comes back to it), so a stray Space or Enter can only make it safe; Push key
// is pressed only after the user moved the focus there.
TEST_F(KeyFormTest, CancelHasTheFocusWhileKeying) {
  for (const std::uint8_t mode : std::initializer_list<std::uint8_t>{0, 3}) {
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int{mode} << " key " << key);
      Open(mode);
      ASSERT_TRUE(Form.CancelBitBtn.hasFocus());
      bool backOnCancel = false;
      for (int tab = 0; tab < 8 && !backOnCancel; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        backOnCancel = Form.CancelBitBtn.hasFocus();
      }
      EXPECT_TRUE(backOnCancel) << "Tab reaches Cancel";
      EXPECT_FALSE(Port.KeyOn);
      QTest::keyClick(QApplication::focusWidget(), key);
      EXPECT_FALSE(Form.isVisible()) << "the focused Cancel was pressed";
      EXPECT_FALSE(Port.KeyOn);
    }
  }
}

// Between repeats the Preview button is hidden: a Space presses the focused
// button, never the hidden Preview.
TEST_F(KeyFormTest, SpaceNeverPressesAHiddenPreview) {
  int previews = 0;
  Form.ShowPreview = [&] { ++previews; };
  Settings.SyncPeriod = 1;  // waits for its synchronisation: Preview shown
  Open(0);
  ASSERT_TRUE(Form.PreviewButton.isVisible());
  Form.PreviewButton.setFocus();
  ASSERT_TRUE(TickUntil([&] { return !Form.PreviewButton.isVisible(); }, 1000));
  EXPECT_TRUE(Form.CancelBitBtn.hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(previews, 0);
}

TEST_F(KeyFormTest, ClosingPutsBackModeAndSpeedLabel) {
  Open(0);
  // Both values are changed behind the open window; closing must undo them, so false and 3 come
  // back. The label likewise loses the speed it showed and reads "Speed :" again.
  Settings.DfcwMode = true;  // changed while the window was shown
  Settings.ModeVariant = 2;
  Form.CancelBitBtn.click();
  EXPECT_FALSE(Settings.DfcwMode);
  EXPECT_EQ(Settings.ModeVariant, 3);
  EXPECT_EQ(Form.SpeedLabel.text(), "Speed :");
}

// ---------------------------------------------------------------- progress display

// Which colours a strip of the window shows: any dark (black) pixel, any
// blue one, any grey one of the grey label's tone.
struct Inks {
  bool Black = false, Blue = false, Grey = false;
};

// Looks at the pixels from x0 up to but not including x1, and likewise for y. One matching pixel
// sets the colour, because thin letters fill little of the strip.
Inks InksIn(const QImage& image, int x0, int x1, int y0, int y1) {
  Inks inks;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() < 60 && c.green() < 60 && c.blue() < 60) inks.Black = true;
      if (c.blue() > 150 && c.red() < 90 && c.green() < 90) inks.Blue = true;
      // The grey label's tone of 128 lies in the middle of this range. The soft edges of black
      // letters can fall into it too, so a strip of black text may report grey as well; the tests
      // therefore demand the presence of grey but not its absence.
      if (std::abs(c.red() - c.blue()) < 8 && c.red() >= 110 && c.red() <= 150) inks.Grey = true;
    }
  }
  return inks;
}

TEST_F(KeyFormTest, ProgressLineShowsSentBlackCurrentBlueRestGrey) {
  Run.PortOpen = true;
  Open(0);
  // Builds a condition for TickUntil that holds once the blue label shows the given text. The
  // pointer is kept as it is, which works because the callers pass string literals.
  const auto blueIs = [this](const char* text) {
    return [this, text] { return Form.BlueLabel.isVisible() && Form.BlueLabel.text() == text; };
  };
  const QFontMetrics metrics(Form.GrayLabel.font());
  // The strips come from the font's own measures: "C" lies between c0 and c1, "Q" between c1 and
  // q1. Fixed columns would fail with another font.
  const int c0 = Form.GrayLabel.x();
  const int c1 = c0 + metrics.horizontalAdvance(QStringLiteral("C"));
  const int q1 = c0 + metrics.horizontalAdvance(QStringLiteral("CQ"));
  const int y0 = Form.GrayLabel.y();
  const int y1 = y0 + Form.GrayLabel.height();

  // The blue label holds the line up to and including the current letter, and the black one holds
  // what has been sent. At "C" the black label is thus still empty.
  ASSERT_TRUE(TickUntil(blueIs("C")));
  EXPECT_EQ(Form.GrayLabel.text(), "CQ ");
  EXPECT_TRUE(Form.BlackLabel.text().isEmpty());
  QImage shot = Form.grab().toImage();
  // Drops one pixel on each side, so that the edge of a neighbouring letter does not count for
  // this one.
  Inks c = InksIn(shot, c0 + 1, c1 - 1, y0, y1);
  Inks q = InksIn(shot, c1 + 1, q1 - 1, y0, y1);
  EXPECT_TRUE(c.Blue && !c.Black) << "C is being sent: blue";
  EXPECT_TRUE(q.Grey && !q.Blue && !q.Black) << "Q is still to come: grey";

  // Blue now reads "CQ" and black "C". The picture shows C in black, so the black label must cover
  // the blue one at that place.
  ASSERT_TRUE(TickUntil(blueIs("CQ")));
  EXPECT_EQ(Form.BlackLabel.text(), "C");
  shot = Form.grab().toImage();
  c = InksIn(shot, c0 + 1, c1 - 1, y0, y1);
  q = InksIn(shot, c1 + 1, q1 - 1, y0, y1);
  EXPECT_TRUE(c.Black && !c.Blue) << "C is sent: black";
  EXPECT_TRUE(q.Blue && !q.Black) << "Q is being sent: blue";

  // Once the line is sent, both coloured labels go and the whole text stands in grey again, ready
  // for the next repeat.
  ASSERT_TRUE(TickUntil([this] { return !Form.BlueLabel.isVisible(); }));
  EXPECT_FALSE(Form.BlackLabel.isVisible());
  EXPECT_TRUE(Form.GrayLabel.isVisible());
  EXPECT_EQ(Form.GrayLabel.text(), "CQ ");
}

// The colours hold over rows: a digital transmission's symbols broken into
// rows show the sent ones black, the one sounding blue, the rest grey.
TEST_F(KeyFormTest, ProgressRowsKeepTheirColours) {
  Run.PortOpen = true;
  Open(0);
  ShowSymbols(99);
  const QStringList rows = Form.GrayLabel.text().split('\n');
  ASSERT_EQ(rows.size(), 3);
  const QFontMetrics metrics(Form.GrayLabel.font());
  const QImage shot = Form.grab().toImage();
  // The ink of symbol i: row i / 54, place i % 54.
  const auto inkOf = [&](int i) {
    const int row = i / 54;
    const int x0 = Form.GrayLabel.x() + metrics.horizontalAdvance(rows[row].left(i % 54));
    const int x1 = x0 + metrics.horizontalAdvance(rows[row].mid(i % 54, 1));
    const int y0 = Form.GrayLabel.y() + row * metrics.lineSpacing();
    return InksIn(shot, x0 + 1, x1 - 1, y0 + 1, y0 + metrics.height() - 1);
  };
  for (int i : {0, 53, 54, 98}) {
    const Inks ink = inkOf(i);
    EXPECT_TRUE(ink.Black && !ink.Blue && !ink.Grey) << "symbol " << i << " is sent: black";
  }
  const Inks current = inkOf(99);
  EXPECT_TRUE(current.Blue && !current.Black) << "symbol 99 sounds: blue";
  for (int i : {100, 107, 108, 161}) {
    const Inks ink = inkOf(i);
    EXPECT_TRUE(ink.Grey && !ink.Blue && !ink.Black) << "symbol " << i << " is to come: grey";
  }
}

TEST_F(KeyFormTest, StatusLineShowsTheWaitForADelayedStart) {
  Settings.StartTime = "142130";
  // The tick lands on 14:00:00 + guard, as the timer gives it.
  Clock.Advance(2 * 3'600'000 - 100 + core::TickGuardMs);
  Open(0, false);
  Tick();
  EXPECT_EQ(Form.TimeLabel.text(), "14:00:00 (transmission will start at 14:21:30)");
  EXPECT_EQ(Form.TimeLabel.width(), 400);
  EXPECT_EQ(Form.TimeLabel.x(), 952 - 405);
}

struct RepeatCase {
  // 0 stands for endless repeats, and the label then says so instead of giving a number.
  std::uint8_t Count;
  std::uint8_t Interval;
  std::uint8_t Sync;
  std::int32_t CycleMinutes;  // shown, and kept from one repeat's key-down of "E" to the next
};

// The label's interval is the cycle the engine really keeps, at set-up and
// after every text: the interval, or the first synchronisation instant
// strictly after it.
TEST_F(KeyFormTest, RepeatLabelShowsTheCycleTheEngineKeeps) {
  // Without synchronisation the interval itself is the cycle, and an interval of 0 counts as one
  // minute. With it the cycle grows to the next instant: 1 minute becomes 2 with sync 1, and both
  // 10 and 12 minutes become 15 with sync 3.
  const RepeatCase cases[] = {
      {3, 10, 0, 10}, {0, 1, 0, 1}, {3, 1, 1, 2}, {3, 12, 3, 15}, {3, 10, 3, 15}, {3, 0, 0, 1}, {3, 5, 2, 6},
  };
  // "E" is a single dot, so each transmission has exactly one key-down and the times of the
  // key-downs are the starts of the repeats.
  Settings.Texts[0] = "E";
  Run.PortOpen = true;
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "count " << int(c.Count) << ", interval " << int(c.Interval) << ", sync "
                                    << int(c.Sync));
    Settings.RepeatCount = c.Count;
    Settings.RepeatInterval = c.Interval;
    Settings.SyncPeriod = c.Sync;
    ClearCalls();
    Open(0);
    const std::string count = c.Count == 0 ? "endless (" : std::to_string(c.Count) + " times (";
    const std::string interval = " done) at " + std::to_string(c.CycleMinutes) + " min. interval";
    EXPECT_EQ(Form.RepeatLabel.text().toStdString(), "Repeat text : " + count + "0" + interval);
    const auto keyDowns = [this] {
      std::vector<std::int64_t> at;
      for (const SwitchRecord& r : Machine.Log.Records)
        if (r.Call == "key on") at.push_back(r.AtMs);
      return at;
    };
    // Waits for the end of the first text, when the label is written anew; the cycle in it must be
    // the same as at set-up.
    ASSERT_TRUE(TickUntil([this] { return Form.RepeatLabel.text().contains("1 done"); }, 40000));
    EXPECT_EQ(Form.RepeatLabel.text().toStdString(), "Repeat text : " + count + "1" + interval);
    // From the second start to the third: the first starts on a whole second
    // after the command and settles the transmitter first.
    ASSERT_TRUE(TickUntil([&] { return keyDowns().size() >= 3; }, 80000));
    // In the rows with 15 minutes, for example, the two key-downs must lie exactly 900,000 ms
    // apart.
    EXPECT_EQ(keyDowns()[2] - keyDowns()[1], c.CycleMinutes * 60'000);
    EXPECT_EQ(Form.RepeatLabel.text().toStdString(), "Repeat text : " + count + "2" + interval);
    Form.CancelBitBtn.click();
  }
}

TEST_F(KeyFormTest, RepeatLabelOfASingleTransmission) {
  Settings.RepeatCount = 1;
  Open(0);
  // A single transmission has no cycle, so neither a count of finished texts nor an interval is
  // shown.
  EXPECT_EQ(Form.RepeatLabel.text(), "Repeat text : 1 time");
  EXPECT_TRUE(Form.RepeatLabel.isVisible());
}

TEST_F(KeyFormTest, WindowClosesItselfAfterTheLastTransmission) {
  Settings.Texts[0] = "E";
  Run.PortOpen = true;
  Open(0);
  ASSERT_TRUE(TickUntil([this] { return !Form.isVisible(); }));
  EXPECT_TRUE(State.CloseAllowed);
  // Tells the natural end from a Cancel, although CloseAllowed is true and the window is closed in
  // both cases.
  EXPECT_FALSE(Run.DialogCancelled);
  EXPECT_FALSE(Form.KeyTimerEnabled());
  EXPECT_EQ(LastPortCall(), "ptt off");
}

TEST_F(KeyFormTest, ALostLineIsShownInRedAndHandedToTheMainWindow) {
  Settings.Texts[0] = "EE";
  Settings.RepeatCount = 0;  // a beacon: the window stays and waits for its port
  Settings.RepeatInterval = 1;
  QString handedOn;
  Form.OnLinesLost = [&](const QString& message) { handedOn = message; };
  // Every "key on" fails with an I/O error while all other calls succeed, so the loss shows up at
  // the first key-down.
  Machine.Log.Answer = [](std::string_view, std::string_view call) {
    return call == "key on" ? hw::LineFailure("/dev/ttyUSB0", EIO) : hw::LineOk();
  };
  Open(0);
  ASSERT_TRUE(TickUntil([&] { return !handedOn.isEmpty(); }, 100));
  // The message names the port as the user chose it, not the device path in the failure. The time
  // is one second after the command, as the first key-down waits for a whole second.
  EXPECT_EQ(handedOn, "COM1 lost at 12:00:01: Input/output error");
  EXPECT_TRUE(Form.ReasonLabel.isVisible());
  EXPECT_EQ(Form.ReasonLabel.text(), handedOn);
  EXPECT_EQ(Form.ReasonLabel.palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_GE(Form.ReasonLabel.y(), Form.CancelBitBtn.geometry().bottom()) << "under the bottom row, which stays whole";
  // The tick after the loss puts the engine into its wait for the port, which the status line then
  // reports.
  Tick();
  EXPECT_TRUE(Form.TimeLabel.text().endsWith("(waiting for COM1)")) << Form.TimeLabel.text().toStdString();
  EXPECT_EQ(LastPortCall(), "release") << "the lost device is let go, to be opened again";
}

// ---------------------------------------------------------------- the Preview button

struct PreviewCase {
  const char* Name;
  bool StartNow;
  std::uint8_t Sync;  // SyncPeriod
  bool Callback;      // ShowPreview set
  // True where there is something to wait for, a start time or a synchronisation instant, and also
  // a callback to call.
  bool Shown;         // at set-up
};

// "SyncWait" starts now but still waits for its instant, so it offers the button; "StartNow" waits
// for neither. "NoCallback" has a delayed start, yet a button without a callback would do nothing
// and stays hidden.
const PreviewCase PreviewCases[] = {
    {"DelayedStart", false, 0, true, true},
    {"SyncWait", true, 1, true, true},
    {"DelayedStartAndSync", false, 2, true, true},
    {"StartNow", true, 0, true, false},
    {"NoCallback", false, 0, false, false},
};

class KeyFormPreview : public KeyFormTest, public ::testing::WithParamInterface<PreviewCase> {};

// While the first transmission waits, the button offers the picture without
// touching the transmission; once keying begins it is gone, repeats included.
TEST_P(KeyFormPreview, OfferedOnlyWhileTheFirstTransmissionWaits) {
  const PreviewCase& c = GetParam();
  Settings.Texts[0] = "E";
  // Half a minute after the fixture's 12:00:00, so the wait is short. It matters only in the rows
  // that do not start now.
  Settings.StartTime = "120030";
  Settings.SyncPeriod = c.Sync;
  // Two transmissions, so that the pause before the repeat is covered as well: the engine waits
  // again there, but the button must stay away.
  Settings.RepeatCount = 2;
  Settings.RepeatInterval = 1;
  Run.PortOpen = true;
  int shown = 0;
  if (c.Callback) Form.ShowPreview = [&shown] { ++shown; };
  Open(0, c.StartNow);
  Tick();
  ASSERT_EQ(Form.PreviewButton.isVisible(), c.Shown);
  if (c.Shown) {
    Form.PreviewButton.click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Form.isVisible()) << "the transmission window stays";
    EXPECT_TRUE(PortCalls().empty()) << "nothing switched";
    EXPECT_NE(State.EngineState, engine::EngineState::Idle);
  }
  // To the window's end: the button never shows again once the key went down.
  bool keyed = false;
  bool shownAfterKeying = false;
  // The bound ends the loop if the window fails to close; the check after it then reports that.
  for (int i = 0; i < 20000 && Form.isVisible(); ++i) {
    Tick();
    keyed = keyed || Port.KeyOn;
    // keyed is brought up to date first, so the button must already be gone at the end of the very
    // tick in which the key goes down.
    shownAfterKeying = shownAfterKeying || (keyed && Form.PreviewButton.isVisible());
  }
  EXPECT_TRUE(keyed);
  EXPECT_FALSE(Form.isVisible()) << "both transmissions ended";
  EXPECT_FALSE(shownAfterKeying);
  // Going through both transmissions must not have called the preview again; the one click is all
  // there is.
  EXPECT_EQ(shown, c.Shown ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, KeyFormPreview, ::testing::ValuesIn(PreviewCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The digital beacon waits for its period as a text waits for its start:
// the picture is offered until the PTT comes on for the first transmission.
TEST_F(KeyFormTest, PreviewOfferedWhileTheDigitalBeaconWaitsForItsPeriod) {
  Settings.Digital = testing_support::DigitalSettings(digital::DigitalMode::Wspr2).Digital;
  Run.PortOpen = true;
  Form.ShowPreview = [] {};
  Open(0);
  Tick();
  ASSERT_EQ(State.EngineState, engine::EngineState::DigitalWait);
  EXPECT_TRUE(Form.PreviewButton.isVisible());
  RunKeyingLoop(Machine, 2 * 60'000 + 500);  // past 12:02:00, the PTT on
  QCoreApplication::processEvents();
  EXPECT_NE(State.EngineState, engine::EngineState::DigitalWait);
  EXPECT_FALSE(Form.PreviewButton.isVisible());
}

// The button is whole, inside the window, and lies over no other control
// shown with it, whatever the text and the mode word.
TEST_F(KeyFormTest, PreviewButtonOverlapsNothing) {
  Form.ShowPreview = [] {};
  for (const bool dfcw : {false, true}) {
    // Seventy wide letters, the longest line the QSO field accepts, so the text takes up as much
    // room as it can.
    Settings.Texts[0] = std::string(70, 'W');
    Settings.StartTime = "142130";
    Settings.DfcwMode = dfcw;
    Settings.DotLengthMs = 3'600'000;  // the widest speed label
    Settings.SyncPeriod = 6;
    Open(0, false);
    Tick();
    ASSERT_TRUE(Form.PreviewButton.isVisible());
    const QRect button = Form.PreviewButton.geometry();
    EXPECT_TRUE(Form.rect().contains(button));
    // The size hint is what the button needs for its caption, so anything smaller would cut the
    // text.
    EXPECT_GE(button.width(), Form.PreviewButton.sizeHint().width());
    EXPECT_GE(button.height(), Form.PreviewButton.sizeHint().height());
    // Only direct children are compared, since their geometry is in the form's coordinates like
    // the button's own. Hidden ones may share the place and are skipped.
    for (const QWidget* child : Form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (child == &Form.PreviewButton || !child->isVisibleTo(&Form)) continue;
      EXPECT_FALSE(child->geometry().intersects(button))
          << child->objectName().toStdString() << " under the Preview button";
    }
    Form.CancelBitBtn.click();
  }
}

// The other windows never show it, a QSO line waiting for its start time included.
TEST_F(KeyFormTest, PreviewButtonOnlyInTheTransmitWindow) {
  Form.ShowPreview = [] {};
  Run.PortOpen = true;
  for (const int mode : {1, 2, 3, 4}) {
    // Opened as a delayed start, so the button's absence comes from the mode and not from there
    // being nothing to wait for.
    Open(static_cast<std::uint8_t>(mode), false);
    Tick();
    EXPECT_FALSE(Form.PreviewButton.isVisible()) << mode;
    // The hardest case: the QSO line reaches the same WaitStartTime state in which the transmit
    // window does offer the button.
    if (mode == 4) {
      for (int i = 0; i < 3 && Form.QsoField() != 3; ++i) Form.EditBitBtn.click();
      ASSERT_EQ(Form.QsoField(), 3);
      Form.TextEdit.setText("142130");
      Form.TxBitBtn.click();
      Tick();
      ASSERT_EQ(State.EngineState, engine::EngineState::WaitStartTime);
      EXPECT_FALSE(Form.PreviewButton.isVisible());
    }
    Form.CancelBitBtn.click();
  }
}

}  // namespace
}  // namespace vorel::testing
