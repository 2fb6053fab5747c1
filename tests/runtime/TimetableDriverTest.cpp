// A timetable run on the transmitter runtime over the recording port, the
// runtime's timers and the driver's own fired by hand as their loops would:
// each slot set up ahead of its instant, its first edge on it, the lines off
// between slots, Stop, and a port lost and found again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Ticks.h"
#include "runtime/ForwardingFactory.h"
#include "runtime/TimetableDriver.h"
#include "runtime/TransmitterRuntime.h"
#include "support/Recorders.h"
#include "support/SideConfigText.h"
#include "timetable/StationSettings.h"
#include "timetable/TimetablePlan.h"
#include "timetable/TimetableReader.h"

namespace vorel::testing {
namespace {

constexpr std::int64_t MinuteMs = 60'000;
constexpr std::int64_t NoonMs = 12 * 60 * MinuteMs;
// The rig starts at 11:59:00 UTC; instants below are ms from noon.
constexpr std::int64_t StartMs = NoonMs - MinuteMs;

// A 10-minute cycle: a short QRSS text at :00, WSPR-2 at :04.
const std::string TenMinutes = "[timetable]\ncycle=10\nslot=00:00 qrss dot=1000 text=1\nslot=04:00 wspr-2\n";

using PortEdge = LineEdge;

class SlotRecorder final : public runtime::ITimetableEvents {
 public:
  std::vector<std::string> Skipped;
  std::vector<std::string> Changes;  // "QRSS1 / WSPR-2", "- / WSPR-2"
  void SlotsChanged(const std::optional<timetable::SlotView>& current,
                    const std::optional<timetable::SlotView>& next) override {
    Changes.push_back((current ? current->Label : "-") + " / " + (next ? next->Label : "-"));
  }
  void SlotSkipped(std::string_view message) override { Skipped.emplace_back(message); }
};

// The view, with the status line it was told.
class StatusView final : public RecordingView {
 public:
  std::string Status;
  void TextChanged(engine::EngineText text, std::string_view value) override {
    if (text == engine::EngineText::Status) Status = value;
  }
};

// The caller's thread as the keying thread, whose loop a test may end:
// every call after that fails as it does once a loop has ended.
class StoppableExecutor final : public runtime::IKeyingExecutor {
 public:
  StoppableExecutor(runtime::IRuntimeFactory& timers, const bool& stopped) : FTimers(timers), FStopped(stopped) {}
  void Call(const std::function<void()>& work) override {
    if (FStopped) throw runtime::KeyingStopped("the keying loop's epoll_wait failed: Bad file descriptor");
    work();
  }
  void ToShowingThread(std::function<void()> work) override { work(); }
  std::unique_ptr<runtime::IRuntimeTimer> NewTimer() override { return FTimers.NewTimer(); }
  std::string SchedulingPolicy() const override { return "the caller's thread"; }

 private:
  runtime::IRuntimeFactory& FTimers;
  const bool& FStopped;
};

class StoppableFactory final : public runtime::ForwardingFactory {
 public:
  explicit StoppableFactory(RecordingFactory& inner) : ForwardingFactory(inner), FInner(inner) {}
  bool Stopped = false;
  std::unique_ptr<runtime::IKeyingExecutor> NewExecutor() override {
    return std::make_unique<StoppableExecutor>(FInner, Stopped);
  }

 private:
  RecordingFactory& FInner;
};

class TimetableDriverTest : public ::testing::Test {
 protected:
  TimetableDriverTest() {
    const settings::SideConfig side = testing_support::SideConfigOf(timetable::StationDigital + TenMinutes);
    const timetable::Timetable table = timetable::ReadTimetable(side, "/nowhere");
    settings::KeyerSettings base = timetable::StationSettings();
    base.PortNumber = 1;  // COM1, as the runtime holds it
    Plan = timetable::PlanTimetable(table, base, side);
  }

  void Begin() {
    ASSERT_TRUE(Runtime.OpenPort(settings::PortRef::Of(1)));
    Driver = std::make_unique<runtime::TimetableDriver>(Runtime, Factory, Plan, View, Slots);
    DriverTimer = Machine.Timers.back();
    Driver->Start();
  }
  std::int64_t Now() const { return Machine.SimClock.ElapsedMs() + StartMs - NoonMs; }
  // The runtime's ticks and deadline and the driver's look, whichever is due
  // first, until untilMs from noon.
  void RunUntil(std::int64_t untilMs) {
    engine::SimClock& clock = Machine.SimClock;
    const auto in = [&](ManualTimer& timer) {
      return std::max<std::int64_t>(0, static_cast<std::int32_t>(timer.Deadline - clock.TickMs()));
    };
    while (Now() < untilMs) {
      ManualTimer& wake = Machine.Wake();
      std::int64_t best = untilMs - Now();
      ManualTimer* due = nullptr;
      if (Machine.KeyTicks().Ticking()) {
        const std::int64_t sinceMark = ((clock.TimeOfDayMs() - core::TickGuardMs) % 100 + 100) % 100;
        best = std::min<std::int64_t>(best, core::TickIntervalMs - sinceMark);
        due = &Machine.KeyTicks();
      }
      if (wake.Active() && in(wake) <= best) {
        best = in(wake);
        due = &wake;
      }
      if (DriverTimer->Active() && in(*DriverTimer) < best) {
        best = in(*DriverTimer);
        due = DriverTimer;
      }
      clock.Advance(best);
      if (due != nullptr && Now() <= untilMs) due->Fire();
    }
  }
  // The port's calls that changed a line, from noon.
  std::vector<PortEdge> Edges() const {
    std::vector<PortEdge> edges = LineEdges(Machine.Log);
    for (PortEdge& e : edges) e.AtMs += StartMs - NoonMs;
    return edges;
  }
  std::vector<PortEdge> EdgesWithin(std::int64_t fromMs, std::int64_t toMs) const {
    std::vector<PortEdge> within;
    for (const PortEdge& e : Edges())
      if (e.AtMs >= fromMs && e.AtMs < toMs) within.push_back(e);
    return within;
  }

  RecordingFactory Machine{static_cast<std::int32_t>(StartMs)};
  StoppableFactory Factory{Machine};
  settings::RunState Run;
  settings::SideConfig Side;
  runtime::TransmitterRuntime Runtime{Factory, Run, Side};
  StatusView View;
  SlotRecorder Slots;
  timetable::Plan Plan;
  std::unique_ptr<runtime::TimetableDriver> Driver;
  ManualTimer* DriverTimer = nullptr;
};

TEST_F(TimetableDriverTest, EachSlotIsSetUpAheadAndKeysOnItsInstant) {
  Begin();
  struct Instant {
    std::int64_t AtMs;  // from noon
    std::size_t Index;  // in the plan
  };
  const Instant instants[] = {{0, 0}, {4 * MinuteMs, 1}, {10 * MinuteMs, 0}, {14 * MinuteMs, 1}};
  for (const Instant& at : instants) {
    const std::string label = timetable::SlotLabel(Plan.Slots[at.Index]);
    RunUntil(at.AtMs - timetable::TimetableRunner::LeadMs - 200);
    EXPECT_FALSE(Driver->Current()) << "nothing set up yet before " << label << " at " << at.AtMs;
    ASSERT_TRUE(Driver->Next());
    EXPECT_EQ(Driver->Next()->Label, label);
    EXPECT_FALSE(Machine.KeyTicks().Ticking()) << "between slots only the driver's look runs";
    EXPECT_EQ(View.Status, "waiting for the next slot, " + timetable::NextSlotText(*Driver->Next()));
    RunUntil(at.AtMs - timetable::TimetableRunner::LeadMs + 1'000);
    ASSERT_TRUE(Driver->Current()) << label << " at " << at.AtMs;
    EXPECT_EQ(Driver->Current()->Label, label);
    EXPECT_EQ(Driver->Current()->UtcMs, NoonMs + at.AtMs);
  }
  RunUntil(20 * MinuteMs);
  // Every edge within a slot, from its instant to its planned end; the first
  // on the instant (PTT at the tick after it), everything off at the end.
  std::size_t inSlots = 0;
  for (const Instant& at : instants) {
    const timetable::PlannedSlot& planned = Plan.Slots[at.Index];
    const std::vector<PortEdge> slot =
        EdgesWithin(at.AtMs, at.AtMs + planned.EndMs - planned.StartMs + core::TickIntervalMs);
    inSlots += slot.size();
    ASSERT_FALSE(slot.empty()) << at.AtMs;
    EXPECT_EQ(slot.front().Call, "ptt on") << at.AtMs;
    EXPECT_LE(slot.front().AtMs, at.AtMs + core::TickIntervalMs + core::TickGuardMs) << at.AtMs << ": on its instant";
    EXPECT_EQ(slot.back().Call.substr(slot.back().Call.size() - 3), "off") << at.AtMs;
  }
  EXPECT_EQ(inSlots, Edges().size()) << "no edge between slots: " << ::testing::PrintToString(Edges());
  EXPECT_FALSE(Machine.Port.KeyOn || Machine.Port.PttOn);
  // WSPR-2's symbols 1 s after its boundary.
  const std::vector<PortEdge> wspr = EdgesWithin(14 * MinuteMs, 16 * MinuteMs);
  ASSERT_GE(wspr.size(), 2u);
  EXPECT_EQ(wspr[0], (PortEdge{14 * MinuteMs + core::TickGuardMs, "ptt on"}));
  EXPECT_EQ(wspr[1], (PortEdge{14 * MinuteMs + 1'000, "key on"}));
  EXPECT_TRUE(Slots.Skipped.empty()) << Slots.Skipped.front();
  EXPECT_TRUE(View.Told.empty()) << "no slot's end reaches the view: " << View.Told.front();
}

TEST_F(TimetableDriverTest, StopEndsTheSlotUnderWayAndTheViewHearsItsEndOnce) {
  Begin();
  RunUntil(4 * MinuteMs + 30'000);
  ASSERT_TRUE(Machine.Port.PttOn && Machine.Port.KeyOn) << "WSPR-2 sends";
  Driver->Stop();
  EXPECT_FALSE(Machine.Port.KeyOn || Machine.Port.PttOn);
  EXPECT_EQ(View.Told, std::vector<std::string>{"ended"});
  const std::size_t count = Edges().size();
  RunUntil(30 * MinuteMs);
  EXPECT_EQ(Edges().size(), count) << "no slot after Stop";
  EXPECT_EQ(View.Told, std::vector<std::string>{"ended"});
}

TEST_F(TimetableDriverTest, ALostPortEndsTheSlotIsSkippedWhileAwayAndTheNextSendsOnceBack) {
  Begin();
  RunUntil(4 * MinuteMs + 30'000);
  // The adapter is pulled while WSPR-2 sends: its next switch fails (the key
  // off after the last symbol); the switch-off after it reaches the lines.
  Machine.Log.Answer = [failed = false](std::string_view, std::string_view call) mutable {
    if (failed || !call.starts_with("key")) return hw::LineOk();
    failed = true;
    return hw::LineFailure("/dev/ttyUSB0", EIO);
  };
  Machine.Port.OpenResult = false;
  RunUntil(9 * MinuteMs);
  EXPECT_FALSE(Machine.Port.KeyOn || Machine.Port.PttOn);
  ASSERT_EQ(View.Told.size(), 1u) << ::testing::PrintToString(View.Told);
  EXPECT_TRUE(View.Told[0].starts_with("COM1 lost at 12:05:51")) << View.Told[0];
  EXPECT_FALSE(Driver->Current()) << "the slot has ended";
  // 12:10 cannot open the port: let pass with the reason.
  RunUntil(11 * MinuteMs);
  ASSERT_EQ(Slots.Skipped.size(), 1u);
  EXPECT_EQ(Slots.Skipped[0], "QRSS1 at 12:10:00 UTC let pass: " + Machine.Port.Reason);
  EXPECT_TRUE(EdgesWithin(10 * MinuteMs, 11 * MinuteMs).empty());
  // Back before 12:14: WSPR-2 goes out on its boundary.
  Machine.Log.Answer = nullptr;
  Machine.Port.OpenResult = true;
  RunUntil(16 * MinuteMs);
  const std::vector<PortEdge> back = EdgesWithin(14 * MinuteMs, 16 * MinuteMs);
  ASSERT_EQ(back.size(), 4u) << ::testing::PrintToString(back);
  EXPECT_EQ(back[0], (PortEdge{14 * MinuteMs + core::TickGuardMs, "ptt on"}));
  EXPECT_EQ(back[1], (PortEdge{14 * MinuteMs + 1'000, "key on"}));
  EXPECT_EQ(Slots.Skipped.size(), 1u);
}

// A step of the clock in a slot's lead, seen by the engine's tick: the
// slot whose instant it jumped over is let pass before its first edge, and
// the next keys on the new clock.
TEST_F(TimetableDriverTest, AStepOverASlotsInstantLetsItPassAndTheNextKeysOnTheNewClock) {
  Begin();
  RunUntil(10 * MinuteMs - 1'950);  // 12:09:58.050, QRSS1 set up
  ASSERT_TRUE(Driver->Current());
  Machine.SimClock.Step(10'000);
  RunUntil(10 * MinuteMs + 20'000);  // on the new clock's face: 12:10:20 shown at 12:10:30
  EXPECT_EQ(Slots.Skipped, std::vector<std::string>{"QRSS1 at 12:10:00 UTC let pass: the clock stepped past its instant"});
  EXPECT_FALSE(Machine.Port.KeyOn || Machine.Port.PttOn);
  const std::size_t before = Edges().size();
  RunUntil(16 * MinuteMs);
  const std::vector<PortEdge> wspr = EdgesWithin(14 * MinuteMs - 10'000, 16 * MinuteMs - 10'000);
  ASSERT_EQ(wspr.size(), 4u) << ::testing::PrintToString(Edges());
  EXPECT_EQ(Edges().size(), before + 4) << "nothing keyed for the slot let pass";
  // The recorder's clock runs on without the step: 12:14:00 shown is 10 s earlier on it.
  EXPECT_EQ(wspr[0], (PortEdge{14 * MinuteMs - 10'000 + core::TickGuardMs, "ptt on"}));
  EXPECT_EQ(wspr[1], (PortEdge{14 * MinuteMs - 10'000 + 1'000, "key on"}));
}

// A reload while waiting: the new plan from the next slot, its vorel.ini put
// in place and the outputs opened again just before that slot is set up.
TEST_F(TimetableDriverTest, AReloadTakesItsPlanAtTheNextSlotWithTheOutputsOpenedAgain) {
  Begin();
  RunUntil(2 * MinuteMs);
  timetable::Plan changed = Plan;
  changed.Slots.erase(changed.Slots.begin() + 1);  // QRSS alone
  int placed = 0;
  Driver->TakePlan(changed, true, [&] {
    ++placed;
    Machine.Log.Records.push_back({0, "test", "vorel.ini in place", true});
  });
  EXPECT_EQ(Driver->Next()->Label, "QRSS1") << "WSPR-2 at 12:04 is no more";
  EXPECT_EQ(placed, 0) << "not before the next slot";
  RunUntil(12 * MinuteMs);
  EXPECT_EQ(placed, 1);
  EXPECT_TRUE(EdgesWithin(3 * MinuteMs, 10 * MinuteMs).empty());
  const std::vector<std::string> calls = Machine.Log.Calls();
  const auto in = std::find(calls.begin(), calls.end(), "vorel.ini in place");
  ASSERT_NE(in, calls.end());
  EXPECT_EQ(std::vector<std::string>(in + 1, in + 3), (std::vector<std::string>{"release", "open COM1"}));
  EXPECT_FALSE(EdgesWithin(10 * MinuteMs, 12 * MinuteMs).empty()) << "QRSS1 at 12:10 sent";
}

// The keying loop ends on a failure between slots: nothing can be keyed any
// more, so the run ends at the next slot, let pass with the reason, and the
// view hears the end once.
TEST_F(TimetableDriverTest, AKeyingLoopThatEndedEndsTheRunAtTheNextSlot) {
  Begin();
  RunUntil(2 * MinuteMs);
  Factory.Stopped = true;
  RunUntil(5 * MinuteMs);
  EXPECT_EQ(Slots.Skipped, std::vector<std::string>{"WSPR-2 at 12:04:00 UTC let pass: the keying loop's epoll_wait "
                                                    "failed: Bad file descriptor"});
  EXPECT_EQ(View.Told, std::vector<std::string>{"ended"});
  EXPECT_FALSE(DriverTimer->Active()) << "no look at the clock any more";
  EXPECT_FALSE(Machine.Port.KeyOn || Machine.Port.PttOn);
}

}  // namespace
}  // namespace vorel::testing
