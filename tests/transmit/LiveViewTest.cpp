// The live view under the transmission window: the line indicators follow
// the lines as the port saw them switched, the text's end and the next start
// are the instants the run really reaches, the clock says its zone.
#include <QPalette>
#include <cerrno>
#include <string>

#include "core/TextConv.h"
#include "support/DigitalSettings.h"
#include "transmit/KeyFormFixture.h"
#include "transmit/LiveFacts.h"

namespace vorel::testing {
namespace {

using transmit::LampState;

LampState Lamp(bool on) {
  return on ? LampState::On : LampState::Off;
}

// The time of day a "... at HH:MM:SS ..." text names, in ms.
std::int32_t TimeIn(const QString& text, const QString& after) {
  const qsizetype at = text.indexOf(after);
  if (at < 0) return -1;
  return core::TimeTextToSeconds(text.mid(at + after.size(), 8).toStdString()) * 1000;
}

class LiveViewTest : public KeyFormTest {
 protected:
  void SetUp() override {
    KeyFormTest::SetUp();
    Run.PortOpen = true;
  }
  const transmit::TLiveView& Live() const { return Form.LiveView; }
  // Both lamps as the port's own lines are, in their colours.
  void ExpectLampsFollowThePort() {
    EXPECT_EQ(Live().KeyState(), Lamp(Port.KeyOn));
    EXPECT_EQ(Live().PttState(), Lamp(Port.PttOn));
    EXPECT_EQ(Live().KeyLamp.palette().color(QPalette::Window), transmit::LampBackground(Lamp(Port.KeyOn)));
    EXPECT_EQ(Live().PttLamp.palette().color(QPalette::Window), transmit::LampBackground(Lamp(Port.PttOn)));
  }
};

struct RunCase {
  const char* Name;
  bool Dfcw;
  const char* Text;
};

class LampsDuringARun : public LiveViewTest, public ::testing::WithParamInterface<RunCase> {};

// At every refresh of a whole run (the window's own timer, here after each
// tick) the lamps show what the port was last told, and each lamp has been
// seen both on and off.
TEST_P(LampsDuringARun, FollowTheLinesAtEveryTick) {
  Settings.DfcwMode = GetParam().Dfcw;
  Settings.KeyGapMs = 500;
  Settings.Texts[0] = GetParam().Text;
  Settings.RepeatCount = 1;
  Open(0);
  bool keySeen[2] = {false, false};
  bool pttSeen[2] = {false, false};
  ExpectLampsFollowThePort();
  keySeen[Port.KeyOn] = pttSeen[Port.PttOn] = true;
  for (int i = 0; i < 2000 && Form.isVisible(); ++i) {
    Tick();
    if (!Form.isVisible()) break;
    Form.RefreshLiveView();
    ExpectLampsFollowThePort();
    keySeen[Port.KeyOn] = pttSeen[Port.PttOn] = true;
  }
  EXPECT_FALSE(Form.isVisible()) << "the run ended";
  EXPECT_TRUE(keySeen[0] && keySeen[1]);
  EXPECT_TRUE(pttSeen[0] && pttSeen[1]);
}

const RunCase RunCases[] = {{"Qrss", false, "TEST"}, {"Dfcw", true, "ETE"}};
INSTANTIATE_TEST_SUITE_P(Modes, LampsDuringARun, ::testing::ValuesIn(RunCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LiveViewTest, TestWindowShowsThePushedLines) {
  Settings.StopId.Enabled = false;
  Open(3);
  ASSERT_TRUE(Live().isVisible());
  EXPECT_FALSE(Live().TextTimeLabel.isVisible());
  EXPECT_FALSE(Live().NextStartLabel.isVisible());
  ExpectLampsFollowThePort();
  Form.PushPttButton.click();
  EXPECT_EQ(Live().PttState(), LampState::On);
  EXPECT_EQ(Live().KeyState(), LampState::Off);
  Form.PushKeyButton.click();
  EXPECT_EQ(Live().KeyState(), LampState::On);
  Form.ReleasePttButton.click();
  EXPECT_EQ(Live().PttState(), LampState::Off);
  Form.ReleaseKeyButton.click();
  ExpectLampsFollowThePort();
  EXPECT_EQ(Live().KeyState(), LampState::Off);
}

TEST_F(LiveViewTest, ALineFailureTurnsBothLampsRedUntilTheNextShowing) {
  Settings.Texts[0] = "EE";
  Settings.RepeatCount = 0;
  Settings.RepeatInterval = 1;
  Machine.Log.Answer = [](std::string_view, std::string_view call) {
    return call == "key on" ? hw::LineFailure("/dev/ttyUSB0", EIO) : hw::LineOk();
  };
  Open(0);
  ASSERT_TRUE(TickUntil([this] { return Form.ReasonLabel.isVisible(); }, 100));
  EXPECT_EQ(Live().KeyState(), LampState::Failed);
  EXPECT_EQ(Live().PttState(), LampState::Failed);
  EXPECT_EQ(Live().KeyLamp.palette().color(QPalette::Window), transmit::LampBackground(LampState::Failed));
  EXPECT_EQ(transmit::LampBackground(LampState::Failed), QColor(220, 0, 0));
  Form.CancelBitBtn.click();
  Machine.Log.Answer = nullptr;
  Open(3);
  EXPECT_EQ(Live().KeyState(), LampState::Off);
}

TEST_F(LiveViewTest, TestWindowPushThatFailsIsRed) {
  Open(3);
  Machine.Log.Answer = [](std::string_view, std::string_view call) {
    return call == "ptt on" ? hw::LineFailure("/dev/ttyUSB0", EIO) : hw::LineOk();
  };
  Form.PushPttButton.click();
  EXPECT_EQ(Live().PttState(), LampState::Failed);
}

// The end shown while the text is sent is the instant the engine leaves the
// text, to the second; the next start shown is when the next transmission's
// PTT goes on (without synchronisation) or its text is keyed (with one).
struct TimesCase {
  const char* Name;
  std::uint8_t Sync;
  const char* NextCall;  // the switch that marks the next start
};

class LiveTimes : public LiveViewTest, public ::testing::WithParamInterface<TimesCase> {};

TEST_P(LiveTimes, AreTheInstantsTheRunReaches) {
  Settings.Texts[0] = "TEST";
  Settings.DotLengthMs = 3000;
  Settings.RepeatCount = 3;
  Settings.RepeatInterval = 10;
  Settings.SyncPeriod = GetParam().Sync;
  Open(0);
  EXPECT_EQ(Live().TextTimeLabel.text(),
            QString::fromStdString("text takes " + core::FormatDuration(State.TextSeconds)));
  ASSERT_TRUE(TickUntil([this] { return State.EngineState == engine::EngineState::Transmitting; }, 10000));
  Tick();
  const QString ends = Live().TextTimeLabel.text();
  const QString next = Live().NextStartLabel.text();
  ASSERT_TRUE(ends.startsWith("text ends at ")) << ends.toStdString();
  ASSERT_TRUE(next.startsWith("next start ")) << next.toStdString();
  EXPECT_TRUE(ends.endsWith("\" left)")) << ends.toStdString();
  ASSERT_TRUE(TickUntil([this] { return State.EngineState != engine::EngineState::Transmitting; }));
  // The text's signal ends with its last key-up.
  std::int64_t lastKeyUp = -1;
  for (const SwitchRecord& r : Machine.Log.Records)
    if (r.Call == "key off") lastKeyUp = r.AtMs;
  ASSERT_GE(lastKeyUp, 0);
  EXPECT_LE(std::abs(TimeIn(ends, "at ") - (Noon + lastKeyUp)), 1000) << ends.toStdString();
  EXPECT_EQ(Live().NextStartLabel.text().left(19), next.left(19)) << "the same start while the text is left";
  // Waiting for it, the status line names the same instant.
  ASSERT_TRUE(TickUntil([this] { return State.EngineState == engine::EngineState::WaitNextTransmission; }));
  Tick();
  EXPECT_EQ(TimeIn(Form.TimeLabel.text(), "next transmission at "), TimeIn(Live().NextStartLabel.text(), "start "))
      << Form.TimeLabel.text().toStdString() << " / " << Live().NextStartLabel.text().toStdString();
  ClearCalls();
  ASSERT_TRUE(TickUntil(
      [this] {
        const auto calls = PortCalls();
        return std::find(calls.begin(), calls.end(), GetParam().NextCall) != calls.end();
      },
      20000));
  const SwitchRecord* first = nullptr;
  for (const SwitchRecord& r : Machine.Log.Records)
    if (r.Call == GetParam().NextCall && first == nullptr) first = &r;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TimeIn(next, "start "), (Noon + first->AtMs) / 1000 * 1000) << next.toStdString();
}

const TimesCase TimesCases[] = {{"NoSync", 0, "ptt on"}, {"FiveMinutes", 3, "key on"}};
INSTANTIATE_TEST_SUITE_P(Sync, LiveTimes, ::testing::ValuesIn(TimesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LiveViewTest, DelayedStartShowsItsStartAndTheLastTextNoNext) {
  Settings.Texts[0] = "E";
  Settings.RepeatCount = 1;
  Settings.StartTime = "120100";
  Open(0, false);
  EXPECT_EQ(Live().NextStartLabel.text(), "next start 12:01:00, in 1'00\"");
  ASSERT_TRUE(TickUntil([this] { return State.EngineState == engine::EngineState::Transmitting; }));
  Tick();
  EXPECT_FALSE(Live().NextStartLabel.isVisible()) << "a single transmission has no next start";
}

TEST_F(LiveViewTest, ClockSaysItsZoneAndHealth) {
  Open(0);
  EXPECT_EQ(Live().ClockLabel.text(), "12:00:00 local");
  Form.CancelBitBtn.click();
  Side.SetValue("clock", "time", "utc");
  Open(3);
  EXPECT_EQ(Live().ClockLabel.text(), "12:00:00 UTC");
  EXPECT_TRUE(Live().HealthLabel.isVisible());
  EXPECT_EQ(Live().HealthLabel.text(), QString::fromUtf8("clock synchronised, ±1 ms"));
  const QColor normal = Live().HealthLabel.palette().color(QPalette::WindowText);
  EXPECT_NE(normal, QColor(Qt::red));
  Machine.Health.SetSynchronised(false);
  Clock.Advance(1000);
  Form.RefreshLiveView();
  EXPECT_EQ(Live().ClockLabel.text(), "12:00:01 UTC");
  EXPECT_EQ(Live().HealthLabel.text(), "clock NOT synchronised");
  EXPECT_EQ(Live().HealthLabel.palette().color(QPalette::WindowText), QColor(Qt::red));
  const int reads = Machine.Health.Reads;
  Form.RefreshLiveView();
  Form.RefreshLiveView();
  EXPECT_EQ(Machine.Health.Reads, reads) << "the kernel is asked once a second";
}

TEST_F(LiveViewTest, PortWindowsHaveNone) {
  Open(2);
  EXPECT_FALSE(Live().isVisible());
}

// From the first element boundary to the last key-up and to the end of the
// last character space; TextDuration counts the latter.
TEST(LiveFactsTest, TextTimesEndWithTheLastKeyUp) {
  struct Case {
    const char* Text;
    bool Dfcw;
    std::int64_t AllMs;
    std::int64_t LastKeyUpMs;
    std::int32_t TextSeconds;  // TextDuration: AllMs to the nearest second, ties to even
  };
  const Case cases[] = {
      {"TEST", false, 72'000, 63'000, 72},  // T 12 s + 6, E 6 + 6, S 18 + 6, T 9 s keyed
      {"E", true, 12'500, 3'000, 12},       // a dot, the 0.5 s key gap, the 9 s space
      {"EE", true, 25'000, 15'500, 25},
  };
  for (const Case& c : cases) {
    const core::TimingMode mode{c.Dfcw, 3, false};
    const transmit::TextTimesMs times = transmit::TextTimes(c.Text, 3000, 500, mode);
    EXPECT_EQ(times.AllMs, c.AllMs) << c.Text;
    EXPECT_EQ(times.LastKeyUpMs, c.LastKeyUpMs) << c.Text;
    EXPECT_EQ(core::TextDuration(c.Text, 3000, 500, 0, mode), c.TextSeconds) << c.Text;
  }
}

// The texts themselves, as a table.
TEST(LiveFactsTest, Texts) {
  EXPECT_EQ(transmit::TextEndsText(12 * 3'600'000 + 125'400, 12 * 3'600'000 + 300),
            "text ends at 12:02:05 (2'05\" left)");
  EXPECT_EQ(transmit::TextEndsText(500, 86'399'000), "text ends at 00:00:00 (0'01\" left)")
      << "across midnight";
  EXPECT_EQ(transmit::TextEndsText(1000, 3000), "text ends at 00:00:01 (0'00\" left)") << "just passed";
  EXPECT_EQ(transmit::TextTakesText(125), "text takes 2'05\"");
  EXPECT_EQ(transmit::NextStartText(36'300'000, 36'208'100), "next start 10:05:00, in 1'32\"");
  EXPECT_EQ(transmit::NextStartText(3'000, 86'399'000), "next start 00:00:03, in 0'04\"") << "across midnight";
  EXPECT_EQ(transmit::NextStartText(36'300'000, 36'301'000), "next start 10:05:00, in 1439'59\"")
      << "earlier today: tomorrow";
  EXPECT_EQ(transmit::ClockText(36'300'999, true), "10:05:00 UTC");
  EXPECT_EQ(transmit::ClockText(36'300'999, false), "10:05:00 local");
}

}  // namespace
}  // namespace vorel::testing

namespace vorel::testing {
namespace {

// The digital beacon in the window: its symbols in rows as they are sent,
// and when its transmission ends, worked out from its first symbol's instant.
TEST_F(KeyFormTest, ADigitalTransmissionShowsItsSymbolsAndItsEnd) {
  Settings.Digital = testing_support::DigitalSettings(digital::DigitalMode::Wspr2).Digital;
  Run.PortOpen = true;
  Open(0);
  // The keying thread's loop: the 100 ms marks and the deadline of the first symbol.
  RunKeyingLoop(Machine, 3 * 60'000);  // to 12:03:00, the symbols half sent
  QCoreApplication::processEvents();
  ASSERT_EQ(State.EngineState, engine::EngineState::DigitalSending);
  EXPECT_GT(Form.BlackLabel.text().size(), 60);
  EXPECT_EQ(Form.GrayLabel.text().count('\n'), 2) << "162 symbols in three rows";
  EXPECT_EQ(Form.LiveView.TextTimeLabel.text().toStdString(), "text ends at 12:03:51 (0'51\" left)");
}

}  // namespace
}  // namespace vorel::testing
