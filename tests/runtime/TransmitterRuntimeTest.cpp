// The transmitter runtime on recorders: which outputs it opens and closes,
// the one switch-off across all of them, and the timers it keeps for the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <chrono>
#include <thread>
#include <cerrno>

#include "core/Ticks.h"
#include "runtime/ForwardingFactory.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/SideConfig.h"
#include "support/Recorders.h"

namespace vorel::testing {
namespace {

using ::testing::ElementsAre;

class RuntimeTest : public ::testing::Test {
 protected:
  // A second output beside the port (a rig's PTT, the sound card), recorded in the same log.
  void AddOther(bool opens = true, std::string reason = "rig localhost:4532: connection refused") {
    Machine.Extra.push_back([this, opens, reason] {
      auto other = std::make_unique<RecordingOutput>(Machine.Log, "rig");
      other->OpenResult = opens;
      other->Reason = reason;
      return other;
    });
  }

  // A transmission started now with these settings, as Start > Now gives it.
  void Transmit(const settings::KeyerSettings& s) {
    Run.KeyFormMode = settings::KeyFormMode::Transmit;
    Run.StartNow = true;
    Runtime->Activate(s);
    Runtime->SetupTransmit();
  }

  RecordingFactory Machine;
  settings::RunState Run;
  settings::SideConfig Side;
  std::unique_ptr<runtime::TransmitterRuntime> Runtime =
      std::make_unique<runtime::TransmitterRuntime>(Machine, Run, Side);
};

TEST_F(RuntimeTest, OpeningTakesThePortThenTheOtherOutputsWithEveryLineOff) {
  AddOther();
  ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(21)));
  EXPECT_THAT(Machine.Log.Calls(), ElementsAre("open LPT2", "open rig", "key off", "key off", "ptt off", "ptt off"));
  EXPECT_EQ(Run.LptBase, 0x278);
  EXPECT_EQ(Runtime->PortFailureReason(), "");
}

TEST_F(RuntimeTest, AnOutputThatFailsToOpenFailsTheOpeningAndNothingStaysHeld) {
  AddOther(false);
  EXPECT_FALSE(Runtime->OpenPort(settings::PortRef::Of(1)));
  EXPECT_EQ(Runtime->PortFailureReason(), "rig localhost:4532: connection refused");
  EXPECT_THAT(Machine.Log.Calls(), ElementsAre("open COM1", "open rig", "release"))
      << "the port is let go again; the rig was never held";
}

TEST_F(RuntimeTest, CancelSwitchesKeyThenToneThenPttOffOnEveryOutput) {
  AddOther();
  ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1)));
  Machine.Log.Records.clear();
  Runtime->Cancel();
  EXPECT_THAT(Machine.Log.Calls(), ElementsAre("key off", "key off", "off", "ptt off", "ptt off"));
}

TEST_F(RuntimeTest, ReleaseAndTheEndLetEveryOutputGo) {
  AddOther();
  ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1)));
  Machine.Log.Records.clear();
  EXPECT_TRUE(Runtime->ReleasePort());
  EXPECT_THAT(Machine.Log.Calls(), ElementsAre("key off", "key off", "ptt off", "ptt off", "release", "release"));

  ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1)));
  Machine.Port.CloseOk = false;
  EXPECT_FALSE(Runtime->ReleasePort()) << "a failed close is told";

  Machine.Port.CloseOk = true;
  ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1)));
  Machine.Log.Records.clear();
  Runtime.reset();
  const std::vector<std::string> calls = Machine.Log.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "release"), 2) << "both let go at the end";
  EXPECT_EQ(calls.front(), "key off") << "after everything was switched off";
}

TEST_F(RuntimeTest, AFastIdentificationRunsOnDeadlinesWhileTheTicksRest) {
  ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1)));
  settings::KeyerSettings s;
  s.SetText(1, "E");
  s.StartId.Enabled = true;
  s.StartId.Text = "E";
  s.StartId.Wpm = 12;  // a 100 ms dot
  Transmit(s);
  ASSERT_TRUE(Machine.KeyTicks().Ticking());
  Machine.SimClock.Advance(core::TickGuardMs);  // ticks at their marks + guard, as the timer gives them
  for (int tick = 0; tick < 40 && Machine.KeyTicks().Ticking(); ++tick) {
    Machine.SimClock.Advance(100);
    Machine.KeyTicks().Fire();
  }
  ASSERT_FALSE(Machine.KeyTicks().Ticking()) << "the identification stops the ticks";
  const std::uint32_t start = Machine.SimClock.TickMs();
  EXPECT_EQ(Machine.Port.KeyOn, true);
  EXPECT_EQ(Machine.Wake().Deadline, start + 100) << "the dot's end, counted from the start";

  Machine.SimClock.Advance(130);  // woken late
  Machine.Wake().Fire();
  EXPECT_FALSE(Machine.Port.KeyOn);
  EXPECT_EQ(Machine.Wake().Deadline, start + 200) << "lateness does not move the next deadline";
  Machine.SimClock.Advance(70);
  Machine.Wake().Fire();
  EXPECT_EQ(Machine.Wake().Deadline, start + 500) << "the letter space after the dot, a dash long";
  Machine.SimClock.Advance(300);
  Machine.Wake().Fire();
  EXPECT_TRUE(Machine.KeyTicks().Ticking()) << "the ticks come back after the identification";
}

TEST_F(RuntimeTest, ALostPortIsTriedAgainEveryTenSecondsUntilItIsBack) {
  RecordingView view;
  Runtime->SetEvents(&view);
  ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1)));
  settings::KeyerSettings s;
  s.SetText(1, "E");
  s.RepeatCount = 0;  // endless
  s.RepeatInterval = 1;
  Transmit(s);
  Machine.Log.Answer = [](std::string_view, std::string_view call) {
    return call == "key on" ? hw::LineFailure("/dev/ttyUSB0", EIO) : hw::LineOk();
  };
  for (int tick = 0; tick < 30 && view.Told.empty(); ++tick) {
    Machine.SimClock.Advance(100);
    Machine.KeyTicks().Fire();
  }
  ASSERT_THAT(view.Told, ElementsAre("COM1 lost at 12:00:01: Input/output error, waiting"));
  EXPECT_EQ(Machine.Log.Calls().back(), "release") << "the lost device is let go";
  ManualTimer& reopen = *Machine.Timers.at(3);
  ASSERT_TRUE(reopen.Active());
  EXPECT_EQ(reopen.Deadline, Machine.SimClock.TickMs() + 10'000);

  Machine.Log.Answer = nullptr;
  Machine.Port.OpenResult = false;  // still unplugged
  Machine.SimClock.Advance(10'000);
  reopen.Fire();
  EXPECT_EQ(Machine.Log.Calls().back(), "open COM1");
  EXPECT_EQ(reopen.Deadline, Machine.SimClock.TickMs() + 10'000) << "and again in 10 s";
  EXPECT_THAT(view.Told, ElementsAre("COM1 lost at 12:00:01: Input/output error, waiting"));

  Machine.Port.OpenResult = true;  // plugged in again
  Machine.SimClock.Advance(10'000);
  reopen.Fire();
  EXPECT_THAT(view.Told, ElementsAre("COM1 lost at 12:00:01: Input/output error, waiting", "back"));
  EXPECT_FALSE(reopen.Active());
  Runtime->SetEvents(nullptr);
}

TEST_F(RuntimeTest, AFailedToneIsToldAndTheKeyingGoesOn) {
  RecordingView view;
  Runtime->SetEvents(&view);
  ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1)));
  settings::KeyerSettings s;
  s.SetText(1, "EE");
  s.SidetoneHz = 800;
  Transmit(s);
  Machine.Log.Answer = [](std::string_view output, std::string_view) {
    return output == "tone" ? hw::LineFailure("/dev/input/event3", EIO) : hw::LineOk();
  };
  for (int tick = 0; tick < 200 && (view.Told.empty() || view.Told.back() != "ended"); ++tick) {
    Machine.SimClock.Advance(100);
    Machine.KeyTicks().Fire();
  }
  ASSERT_FALSE(view.Told.empty());
  EXPECT_EQ(view.Told.front(), "failed /dev/input/event3: Input/output error");
  EXPECT_EQ(view.Told.back(), "ended") << "the text went out to its end";
  const std::vector<std::string> port = Machine.Log.Calls("COM1");
  EXPECT_EQ(std::count(port.begin(), port.end(), "key on"), 2) << "both dots keyed all the same";
  Runtime->SetEvents(nullptr);
}

// Ten ticks a second during a long dot and during the wait for a start time:
// a view hears of the steps that change something (here the status line, as
// its second turns over) and of no other, while every step is counted.
TEST_F(RuntimeTest, OnlyTheStepsThatChangeSomethingAreToldAndEveryStepIsCounted) {
  struct StepView final : RecordingView {
    std::vector<std::string> Statuses;
    int Shown = 0;
    int Steps = 0;
    void TextChanged(engine::EngineText text, std::string_view value) override {
      if (text == engine::EngineText::Status) Statuses.emplace_back(value);
    }
    void TextShown(engine::EngineText text, bool) override { Shown += text == engine::EngineText::Status ? 1 : 0; }
    void StepEnded() override { ++Steps; }
  };
  for (const bool delayed : {false, true}) {
    SCOPED_TRACE(delayed ? "waiting for the start time" : "keying a long dot");
    Runtime.reset();
    Machine.Timers.clear();  // the new runtime's timers, in their order
    Runtime = std::make_unique<runtime::TransmitterRuntime>(Machine, Run, Side);
    StepView view;
    Runtime->SetEvents(&view);
    ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1)));
    settings::KeyerSettings s;
    s.SetText(1, "E");
    s.DotLengthMs = 60'000;
    if (delayed) {
      s.StartTime = "235900";
      Run.StartNow = false;
      Runtime->Activate(s);
      Runtime->SetupTransmit();
    } else {
      Transmit(s);
    }
    // Into the state looked at: the dot's first step after its key-on, or the wait's first tick.
    for (int tick = 0; tick < 30 && (delayed ? tick < 1 : !Machine.Port.KeyOn); ++tick) {
      Machine.SimClock.Advance(100);
      Machine.KeyTicks().Fire();
    }
    Machine.SimClock.Advance(100);
    Machine.KeyTicks().Fire();
    ASSERT_EQ(Machine.Port.KeyOn, !delayed);
    view.Statuses.clear();
    view.Shown = 0;
    view.Steps = 0;
    const std::uint64_t before = Runtime->StepsServed();
    for (int tick = 0; tick < 50; ++tick) {
      Machine.SimClock.Advance(100);
      Machine.KeyTicks().Fire();
    }
    EXPECT_EQ(Runtime->StepsServed() - before, 50u);
    ASSERT_EQ(view.Statuses.size(), 5u) << "the status line once a second, not every tick";
    for (std::size_t i = 1; i < view.Statuses.size(); ++i) EXPECT_NE(view.Statuses[i], view.Statuses[i - 1]);
    EXPECT_EQ(view.Shown, 0) << "shown already";
    EXPECT_EQ(view.Steps, 5) << "only the steps that told the status line";
    Runtime->SetEvents(nullptr);
  }
}

// The recorders, with the watchdog's clock the test's own: it moves with the
// simulated clock, and in a stall without it.
struct WatchedFactory : RecordersInside, runtime::ForwardingFactory {
  WatchedFactory() : ForwardingFactory(Inner) {}
  std::atomic<std::int64_t> WatchdogMs{0};
  std::function<std::int64_t()> WatchdogClock() override {
    return [this] { return WatchdogMs.load(); };
  }
  void Advance(std::int64_t ms) {
    Inner.SimClock.Advance(static_cast<std::uint32_t>(ms));
    WatchdogMs += ms;
  }
};

class WatchedRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime->SetEvents(&View);
    ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1)));
  }
  void TearDown() override { Runtime->SetEvents(nullptr); }
  void Transmit(const settings::KeyerSettings& s) {
    Run.KeyFormMode = settings::KeyFormMode::Transmit;
    Run.StartNow = true;
    Runtime->Activate(s);
    Runtime->SetupTransmit();
  }
  // Ticks as the timer gives them, 100 ms apart, while it ticks.
  void Ticks(int count) {
    for (int tick = 0; tick < count; ++tick) {
      Machine.Advance(100);
      if (Machine.Inner.KeyTicks().Ticking()) Machine.Inner.KeyTicks().Fire();
    }
  }
  // Long enough in real time for two looks of the watchdog.
  static void LetTheWatchdogLook() { std::this_thread::sleep_for(2 * runtime::KeyWatchdog::LookEvery + std::chrono::milliseconds(50)); }

  WatchedFactory Machine;
  settings::RunState Run;
  settings::SideConfig Side;
  RecordingView View;
  std::unique_ptr<runtime::TransmitterRuntime> Runtime =
      std::make_unique<runtime::TransmitterRuntime>(Machine, Run, Side);
};

// The keying's own thread blocks (a window that takes long to draw) while a
// long dot is keyed: the watchdog switches everything off on its own thread,
// and the next step ends the transmission with it, the port kept.
TEST_F(WatchedRuntime, AKeyingThatStallsWithTheKeyOnIsSwitchedOffAndTheTransmissionEnds) {
  struct BlockingView final : RecordingView {
    std::function<void()> Block;
    void TextChanged(engine::EngineText text, std::string_view) override {
      if (text != engine::EngineText::Status || !Block) return;
      std::exchange(Block, nullptr)();
    }
  } view;
  Runtime->SetEvents(&view);
  settings::KeyerSettings s;
  s.SetText(1, "E");
  s.DotLengthMs = 60'000;
  Transmit(s);
  for (int tick = 0; tick < 30 && !Machine.Inner.Port.KeyOn; ++tick) Ticks(1);
  ASSERT_TRUE(Machine.Inner.Port.KeyOn);
  Machine.Inner.Log.Records.clear();
  // The status line is told as its second turns over: that tick blocks in
  // the window for 6 s of the watchdog's clock, until the key is off.
  view.Block = [&] {
    Machine.WatchdogMs += 6'000;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The PTT goes off last: once it is, the recorder is the test's again.
    while (Runtime->PttLineOn() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  };
  for (int tick = 0; tick < 10 && view.Block; ++tick) Ticks(1);
  ASSERT_FALSE(view.Block);
  EXPECT_FALSE(Runtime->KeyLineOn()) << "switched off while the keying's thread was blocked";
  // The next step takes the watchdog's word that it tripped.
  for (int tick = 0; tick < 30 && view.Told.empty(); ++tick) {
    LetTheWatchdogLook();
    Ticks(1);
  }
  const std::vector<std::string> calls = Machine.Inner.Log.Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"key off", "off", "ptt off"}));
  ASSERT_THAT(view.Told, ::testing::ElementsAre(::testing::StartsWith("the transmission was interrupted at 12:00:0"),
                                                "ended"))
      << "a single transmission ends with it";
  EXPECT_THAT(view.Told[0], ::testing::EndsWith(std::string(runtime::KeyWatchdog::TripMessage)));
  EXPECT_FALSE(Machine.Inner.Port.KeyOn);
  EXPECT_THAT(Machine.Inner.Log.Calls(), ::testing::Not(::testing::Contains("release"))) << "the port is kept";

  // The next start begins clean: no lost port, the first text keyed.
  view.Told.clear();
  Transmit(s);
  for (int tick = 0; tick < 30 && !Machine.Inner.Port.KeyOn; ++tick) Ticks(1);
  EXPECT_TRUE(Machine.Inner.Port.KeyOn);
  EXPECT_THAT(view.Told, ::testing::IsEmpty());
  Runtime->SetEvents(nullptr);
}

// A beacon of repeats interrupted in its first text (here by the watchdog)
// goes on at its next start, a minute after the first, with the port it held.
TEST_F(WatchedRuntime, AnInterruptedBeaconGoesOnAtItsNextStart) {
  settings::KeyerSettings s;
  s.SetText(1, "T");
  s.DotLengthMs = 10'000;  // a 30 s dash
  s.RepeatCount = 0;
  s.RepeatInterval = 1;
  Transmit(s);
  for (int tick = 0; tick < 30 && !Machine.Inner.Port.KeyOn; ++tick) Ticks(1);
  ASSERT_TRUE(Machine.Inner.Port.KeyOn);
  const std::int64_t firstOnMs = Machine.Inner.SimClock.ElapsedMs();
  Machine.WatchdogMs += 6'000;  // the next tick is more than 5 s late
  // Its thread may wait long for a core on a loaded machine.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Runtime->KeyLineOn() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(runtime::KeyWatchdog::LookEvery / 5);
  }
  ASSERT_FALSE(Runtime->KeyLineOn());
  while (Runtime->PttLineOn()) std::this_thread::yield();
  Ticks(1);
  ASSERT_THAT(View.Told, ::testing::ElementsAre(::testing::StartsWith("the transmission was interrupted at")));
  Machine.Inner.Log.Records.clear();
  while (!Machine.Inner.Port.KeyOn && Machine.Inner.SimClock.ElapsedMs() < firstOnMs + 70'000) Ticks(1);
  EXPECT_TRUE(Machine.Inner.Port.KeyOn) << "the next repeat keys";
  EXPECT_GE(Machine.Inner.SimClock.ElapsedMs(), firstOnMs + 55'000) << "at its own start, not at once";
  EXPECT_THAT(Machine.Inner.Log.Calls(), ::testing::Not(::testing::Contains(::testing::StartsWith("open"))))
      << "no reopening: the port was never lost";
  EXPECT_EQ(View.Told.size(), 1u);
}

// Start > Test, Push key held 60 s: the ticks that watch the held lines come
// as they are due, so no stall; the carrier stays on. Then Start > Now keys
// its first text.
TEST_F(WatchedRuntime, AHeldTestCarrierIsNoStallAndTheNextStartIsClean) {
  settings::KeyerSettings s;
  s.SetText(1, "E");
  Run.KeyFormMode = settings::KeyFormMode::Test;
  Runtime->Activate(s);
  Runtime->SetupTest();
  Runtime->PushTestKey();
  ASSERT_TRUE(Machine.Inner.Port.KeyOn);
  for (int second = 0; second < 60; second += 20) {
    Ticks(200);
    LetTheWatchdogLook();
  }
  EXPECT_TRUE(Runtime->KeyLineOn()) << "60 s held";
  Runtime->ReleaseTestKey();
  EXPECT_THAT(View.Told, ::testing::IsEmpty());

  Transmit(s);
  for (int tick = 0; tick < 30 && !Machine.Inner.Port.KeyOn; ++tick) Ticks(1);
  EXPECT_TRUE(Machine.Inner.Port.KeyOn) << "the first transmission keys";
  EXPECT_THAT(View.Told, ::testing::IsEmpty()) << "nothing lost";
}

// A test carrier held past its limit is switched off on the keying thread
// itself, and the test window is told.
TEST_F(WatchedRuntime, ATestCarrierGoesOffAtItsLimit) {
  settings::KeyerSettings s;
  Run.KeyFormMode = settings::KeyFormMode::Test;
  Runtime->Activate(s);
  Runtime->SetupTest();
  Runtime->PushTestKey();
  ManualTimer& limit = *Machine.Inner.Timers.at(4);
  ASSERT_TRUE(limit.Active());
  EXPECT_EQ(limit.Deadline, Machine.Inner.SimClock.TickMs() + runtime::TransmitterRuntime::TestCarrierLimitMs);
  Machine.Advance(runtime::TransmitterRuntime::TestCarrierLimitMs);
  limit.Fire();
  EXPECT_FALSE(Machine.Inner.Port.KeyOn);
  EXPECT_THAT(View.Told, ::testing::ElementsAre(::testing::HasSubstr("after 10 minutes")));
  // Released by hand before the limit: the limit goes with it.
  Runtime->PushTestKey();
  ASSERT_TRUE(limit.Active());
  Runtime->ReleaseTestKey();
  EXPECT_FALSE(limit.Active());
}

// A QSO window idle for a minute, then TX of a long line: the ticks that are
// due come, so nothing trips.
TEST_F(WatchedRuntime, AnIdleQsoWindowAndALongQsoLineAreNoStall) {
  settings::KeyerSettings s;
  s.SetText(1, "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT");
  s.DotLengthMs = 300;
  Run.KeyFormMode = settings::KeyFormMode::Qso;
  Runtime->Activate(s);
  Runtime->SetupQso();
  Machine.Advance(60'000);
  LetTheWatchdogLook();
  Runtime->StartQso("");
  int keyOns = 0;
  bool wasOn = false;
  for (int tick = 0; tick < 600; ++tick) {
    Ticks(1);
    if (Machine.Inner.Port.KeyOn && !wasOn) ++keyOns;
    wasOn = Machine.Inner.Port.KeyOn;
    if (tick % 100 == 0) LetTheWatchdogLook();
  }
  EXPECT_GE(keyOns, 5) << "the line is keyed";
  EXPECT_THAT(View.Told, ::testing::IsEmpty()) << "no trip, nothing lost";
}

}  // namespace
}  // namespace vorel::testing
