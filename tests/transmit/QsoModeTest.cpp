// QSO mode of the transmission window: the three fields of the edit box,
// the duration preview, TX and RX.
#include <QTest>

#include "core/TextConv.h"
#include "core/Timing.h"
#include "support/ClockPrompt.h"
#include "transmit/KeyFormFixture.h"

namespace vorel::testing {
namespace {

// Fixture for the QSO window on a 5 s dot with the port counted as open. The window is not opened
// in SetUp, so a test can still change settings or the clock's health before it calls OpenQso.
// From there the tests drive the form through its own buttons and edit box and compare what it
// shows with State and Settings.
class QsoModeTest : public KeyFormTest {
 protected:
  void SetUp() override {
    KeyFormTest::SetUp();
    Settings.DotLengthMs = 5000;
    Run.PortOpen = true;
  }
  void OpenQso() { Open(4); }
  // Presses EditBitBtn until the edit box holds field.
  void GoToField(std::uint8_t field) {
    // The fields follow each other in a ring, 1 text, 2 speed, 3 start time, then 1 again, so two
    // presses reach any of them and the bound of three is enough. Each press also takes over the
    // field it leaves. A refused entry keeps the field, and the bound then ends the loop and lets
    // the assertion report it.
    for (int i = 0; i < 3 && Form.QsoField() != field; ++i) Form.EditBitBtn.click();
    ASSERT_EQ(Form.QsoField(), field);
  }
  // Sends real key events after clearing, so the limits on typing, the upper case and the preview
  // all take part, which setText would bypass. An empty text sends no key at all and just leaves
  // the box empty.
  void Type(const QString& text) {
    Form.TextEdit.clear();
    QTest::keyClicks(&Form.TextEdit, text);
  }
  // The dot length is a parameter because the preview must follow the speed being entered, which
  // can differ from the one in Settings.
  std::int32_t Duration(std::string_view text, std::int32_t dotMs) const {
    return core::TextDuration(text, dotMs, Settings.KeyGapMs, 0, Settings.Timing());
  }
};

struct SpeedCase {
  const char* Name;
  const char* Entry;
  bool Typed;  // typed key by key; otherwise put in whole, as a longer entry would be
  // Says what the preview shows, which is not the same as what the button accepts: "0" previews as
  // invalid, yet the button moves on.
  bool PreviewValid;
  bool Moves;  // EditBitBtn goes on to the start field
  // Expected State.QsoDotMs after the press: the entered seconds times 1000, or the 5000 from
  // before where the entry changes nothing.
  std::int32_t QsoDotMsAfter;
};

// Three outcomes are covered. A number in range is taken, so "7" gives 7000. Zero or an empty box
// moves on and keeps 5000. Letters, a sign or 3601 hold the field. " 12 " shows that the button
// trims while the preview does not.
const SpeedCase SpeedCases[] = {
    {"Seven", "7", true, true, true, 7000},
    {"TrimmedTwelve", " 12 ", false, false, true, 12000},
    {"Zero", "0", true, false, true, 5000},
    {"ZeroZero", "00", true, false, true, 5000},
    {"Empty", "", false, false, true, 5000},
    {"Letters", "abc", true, false, false, 5000},
    {"AboveRange", "3601", false, false, false, 5000},
    {"Sign", "-5", true, false, false, 5000},
};

class QsoSpeedField : public QsoModeTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(QsoSpeedField, PreviewAndEditButton) {
  const SpeedCase& c = GetParam();
  OpenQso();
  GoToField(2);
  EXPECT_EQ(Form.TextEdit.text(), "5");
  EXPECT_EQ(Form.SpeedLabel.text(), "Speed :");
  EXPECT_EQ(Form.EditBitBtn.text(), "Start at");
  if (c.Typed) {
    Type(QString::fromLatin1(c.Entry));
  } else {
    Form.TextEdit.setText(QString::fromLatin1(c.Entry));
    // setText raises no key event, so End is pressed to make the form work out its preview without
    // altering the entry.
    QTest::keyClick(&Form.TextEdit, Qt::Key_End);
  }
  EXPECT_EQ(Form.TextEdit.text(), QString::fromLatin1(c.Entry)) << "case as typed";
  if (c.PreviewValid) {
    // The line is still the default "CQ", so the expected duration is that of "CQ" at the new dot
    // length.
    EXPECT_EQ(Form.TextLabel.text().toStdString(),
              "duration : " + core::FormatDuration(Duration("CQ", c.QsoDotMsAfter)));
  } else {
    EXPECT_EQ(Form.TextLabel.text(), "unvalid speed");
  }

  Form.EditBitBtn.click();
  EXPECT_EQ(State.QsoDotMs, c.QsoDotMsAfter);
  if (c.Moves) {
    EXPECT_EQ(Form.QsoField(), 3);
    EXPECT_EQ(Form.SpeedLabel.text(), "Start :");
    EXPECT_EQ(Form.EditBitBtn.text(), "Text");
    EXPECT_EQ(Form.windowTitle().toStdString(),
              "Vorel (V3.17) : QSO mode (QRSS : " + std::to_string(c.QsoDotMsAfter / 1000) + " s dot)");
  } else {
    EXPECT_EQ(Form.QsoField(), 2);
    EXPECT_EQ(Form.TextEdit.text(), "5") << "a refused entry shows the dot length again";
  }
  EXPECT_FALSE(Form.TextLabel.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Entries, QsoSpeedField, ::testing::ValuesIn(SpeedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(QsoModeTest, SpeedFieldKeepsAFourDigitValueThatTheProgramPutThere) {
  // 3,600,000 ms is 3600 s, four digits in a field that takes three by typing. If the limit also
  // cut text set by the program, the box would show 360 and the next press would take over the
  // wrong speed.
  Settings.DotLengthMs = 3'600'000;
  OpenQso();
  GoToField(2);
  EXPECT_EQ(Form.TextEdit.text(), "3600");
  Form.EditBitBtn.click();
  EXPECT_EQ(Form.QsoField(), 3);
  EXPECT_EQ(State.QsoDotMs, 3'600'000);

  GoToField(2);
  // End puts the cursor behind the last digit, so the 5 would be appended if the limit let it
  // through.
  QTest::keyClick(&Form.TextEdit, Qt::Key_End);
  QTest::keyClicks(&Form.TextEdit, "5");
  EXPECT_EQ(Form.TextEdit.text(), "3600") << "at most three characters are typed";
  Type("1234");
  EXPECT_EQ(Form.TextEdit.text(), "123");
}

TEST_F(QsoModeTest, TypingSevenShowsTheDurationAtASevenSecondDot) {
  OpenQso();
  GoToField(2);
  Type("7");
  // The dot length changes with the typing itself; EditBitBtn has not been pressed since.
  EXPECT_EQ(State.QsoDotMs, 7000) << "taken at once";
  // Typing updates the label's text but leaves it hidden; the click into the box is what shows it.
  QTest::mouseClick(&Form.TextEdit, Qt::LeftButton);
  EXPECT_TRUE(Form.TextLabel.isVisible());
  EXPECT_EQ(Form.TextLabel.text().toStdString(), "duration : " + core::FormatDuration(Duration("CQ", 7000)));
  // Guards the check above: if both dot lengths gave the same duration, a preview stuck at 5 s
  // would pass unnoticed.
  EXPECT_NE(Duration("CQ", 7000), Duration("CQ", 5000));
}

TEST_F(QsoModeTest, TextFieldPreviewsTheLineBeingTyped) {
  OpenQso();
  EXPECT_EQ(Form.TextEdit.text(), "CQ");
  Type("test de");
  EXPECT_EQ(Form.TextEdit.text(), "TEST DE");
  EXPECT_FALSE(Form.TextLabel.isVisible()) << "a key release does not show the preview";
  EXPECT_EQ(Form.TextLabel.text().toStdString(), "duration : " + core::FormatDuration(Duration("TEST DE", 5000)));
  // Leaving the text field is what stores the line in State.TxText.
  Form.EditBitBtn.click();
  EXPECT_EQ(State.TxText, "TEST DE");
}

TEST_F(QsoModeTest, EnterInTheEditBoxPressesNoButton) {
  OpenQso();
  // In a QDialog an auto-default button that has the focus answers Enter, so the test gives it the
  // focus before going back to the edit box.
  Form.EditBitBtn.setFocus();  // a button that had the focus once
  Form.EditBitBtn.click();
  Form.TextEdit.setFocus();
  QTest::keyClick(&Form.TextEdit, Qt::Key_Return);
  EXPECT_TRUE(Form.isVisible());
  // The click above went from field 1 to 2. Had Enter pressed EditBitBtn too, this would be 3; a
  // press of Cancel would have closed the window and one of TX would have started the engine.
  EXPECT_EQ(Form.QsoField(), 2);
  EXPECT_EQ(State.EngineState, engine::EngineState::Idle);
}

TEST_F(QsoModeTest, InvalidStartTimeKeepsTheStartField) {
  OpenQso();
  GoToField(3);
  EXPECT_EQ(Form.TextEdit.toolTip(), "Enter start time (eg. : 14h21m30s = 142130)");
  // Six digits, as the field wants, but hour 24 and minute 60 are both out of range.
  Type("246000");
  Form.EditBitBtn.click();
  EXPECT_EQ(Form.QsoField(), 3);
  EXPECT_EQ(Form.TextEdit.text(), "246000");
  EXPECT_TRUE(Settings.StartTime.Empty());
  EXPECT_TRUE(Messages.Messages.empty()) << "refused silently";

  // Set with blanks around it to show that the button trims before it checks. A valid time closes
  // the ring, so the box is back on the text.
  Form.TextEdit.setText(" 142130 ");
  Form.EditBitBtn.click();
  EXPECT_EQ(Form.QsoField(), 1);
  EXPECT_EQ(Settings.StartTime, "142130");
  EXPECT_EQ(Form.TextEdit.text(), "CQ");
}

// A line at a typed time of day asks first on a clock known to run free;
// No sends nothing and leaves the line to be sent, a line now never asks.
TEST_F(QsoModeTest, ALineAtATimeOfDayOnAFreeRunningClockAsksFirst) {
  Machine.Health.SetSynchronised(false);
  OpenQso();
  GoToField(3);
  Type("142130");
  {
    // Each prompt lives in its own block, so the one answering No is gone before the one answering
    // Yes is set up.
    ClockPrompt prompt(QMessageBox::No);
    Form.TxBitBtn.click();
    EXPECT_EQ(prompt.Asked,
              "The clock is not synchronised: the transmission may start off its instant. Start anyway?");
  }
  EXPECT_EQ(Form.TxBitBtn.text(), "TX");
  EXPECT_TRUE(Form.EditBitBtn.isEnabled());
  EXPECT_EQ(State.EngineState, engine::EngineState::Idle);
  {
    ClockPrompt prompt(QMessageBox::Yes);
    Form.TxBitBtn.click();
    EXPECT_FALSE(prompt.Asked.isEmpty());
  }
  EXPECT_EQ(Form.TxBitBtn.text(), "RX");
  EXPECT_EQ(State.EngineState, engine::EngineState::WaitStartTime);
  Form.TxBitBtn.click();  // RX
  // RX does not end the transmission within the click; the ticks that follow complete it.
  ASSERT_TRUE(TickUntil([this] { return !State.QsoTransmitting; }));

  Form.TxBitBtn.show();
  GoToField(3);
  // An empty start field means start now, so there is no instant that a wrong clock could miss.
  Type("");
  ClockPrompt prompt(QMessageBox::No);
  Form.TxBitBtn.click();
  EXPECT_TRUE(prompt.Asked.isEmpty()) << "a line now starts on no instant";
  EXPECT_EQ(Form.TxBitBtn.text(), "RX");
}

TEST_F(QsoModeTest, StartTimeWaitsInGreyThenTheNextTxStartsAtOnce) {
  OpenQso();
  GoToField(3);
  Type("142130");
  Form.TxBitBtn.click();

  EXPECT_EQ(Form.TxBitBtn.text(), "RX");
  EXPECT_FALSE(Form.EditBitBtn.isEnabled());
  EXPECT_TRUE(Form.GrayLabel.isVisible());
  EXPECT_EQ(Form.GrayLabel.text(), "transmission will start at 14:21:30");
  EXPECT_EQ(Form.GrayLabel.palette().color(QPalette::WindowText), QColor(128, 128, 128));
  EXPECT_EQ(State.EngineState, engine::EngineState::WaitStartTime);
  EXPECT_TRUE(Form.ShowTimerEnabled()) << "the caption clock runs while waiting";
  // The fixture's clock begins at 12:00:00, so two hours lead to 14:00:00.
  Clock.Advance(2 * 3'600'000);  // 14:00:00
  Form.ShowTimerTimer();
  EXPECT_EQ(Form.windowTitle(), "Vorel (V3.17) : QSO mode (QRSS : 5 s dot)        14:00:00");

  // Stops one second short of the start time, so the engine itself has to cross the instant during
  // the ticks.
  Clock.Advance(21 * 60'000 + 29'000);  // 14:21:29
  ASSERT_TRUE(TickUntil([this] { return State.EngineState != engine::EngineState::WaitStartTime; }));
  EXPECT_EQ(Form.windowTitle(), "Vorel (V3.17) : QSO mode (QRSS : 5 s dot) started at 14:21:30");
  EXPECT_EQ(Form.GrayLabel.text(), "CQ ");
  ASSERT_TRUE(TickUntil([this] { return !State.QsoTransmitting; }));
  EXPECT_TRUE(Form.isVisible()) << "the QSO window stays for the next line";
  EXPECT_EQ(Form.TxBitBtn.text(), "TX");
  EXPECT_TRUE(Form.TxBitBtn.isVisible());
  EXPECT_TRUE(Form.EditBitBtn.isEnabled());
  EXPECT_TRUE(Settings.StartTime.Empty()) << "a start time serves one transmission";
  EXPECT_EQ(Form.QsoField(), 3);
  EXPECT_TRUE(Form.TextEdit.text().isEmpty()) << "and the start field shows it is gone";

  Form.TxBitBtn.click();
  EXPECT_EQ(State.EngineState, engine::EngineState::BeginTransmission);
  EXPECT_FALSE(Form.ShowTimerEnabled());
  // Compared by its beginning only, because the time at the end depends on how long the first line
  // took.
  EXPECT_TRUE(Form.windowTitle().startsWith("Vorel (V3.17) : QSO mode (QRSS : 5 s dot) started at "));
}

TEST_F(QsoModeTest, RxDuringKeyingDropsTheKeyAtOnceAndThePttAtTheNextTick) {
  OpenQso();
  Type("  test  ");
  Form.TxBitBtn.click();
  EXPECT_EQ(State.TxText, "TEST");
  EXPECT_EQ(Form.GrayLabel.text(), "TEST ");
  ASSERT_TRUE(TickUntil([this] { return LastPortCall() == "key on"; }));
  // Counting the calls up to here lets the test prove that RX adds a single one, the key off, and
  // leaves the PTT alone.
  const std::size_t before = PortCalls().size();

  Form.TxBitBtn.click();  // reads "RX"
  EXPECT_EQ(LastPortCall(), "key off");
  EXPECT_EQ(PortCalls().size(), before + 1) << "the PTT waits for the next tick";
  // The button stays hidden between the press and the tick that drops the PTT, then comes back
  // reading "TX".
  EXPECT_FALSE(Form.TxBitBtn.isVisible());
  Tick();
  EXPECT_EQ(LastPortCall(), "ptt off");
  EXPECT_TRUE(Form.TxBitBtn.isVisible());
  EXPECT_EQ(Form.TxBitBtn.text(), "TX");
  EXPECT_TRUE(Form.EditBitBtn.isEnabled());
  EXPECT_FALSE(Form.KeyTimerEnabled());
  EXPECT_TRUE(Form.isVisible());
}

TEST_F(QsoModeTest, ReopenedAfterClosingOnTheSpeedFieldEditsTheTextAgain) {
  OpenQso();
  GoToField(2);
  // Closes while field 2 is being edited, so a field, caption or tooltip kept from this showing
  // would turn up in the next one.
  Form.CancelBitBtn.click();
  ASSERT_FALSE(Form.isVisible());

  OpenQso();
  EXPECT_EQ(Form.QsoField(), 1);
  EXPECT_EQ(Form.SpeedLabel.text(), "Text :");
  EXPECT_EQ(Form.EditBitBtn.text(), "Speed");
  EXPECT_EQ(Form.TextEdit.toolTip(), "enter text to be transmitted (max. 70 char.)");
  EXPECT_EQ(Form.TextEdit.text(), "CQ");
  Type(QString(75, QLatin1Char('e')));
  EXPECT_EQ(Form.TextEdit.text(), QString(70, QLatin1Char('E'))) << "70 characters, upper case";
}

}  // namespace
}  // namespace vorel::testing
