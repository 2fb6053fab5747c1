// A timetable run by its runner on one continuous simulated clock: each
// slot's line changes are those of the slot simulated alone at its instant,
// nothing between slots, and the clock's steps, zone changes, a lost line and
// a changed plan where they fall.

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/TextConv.h"
#include "engine/SimClock.h"
#include "support/Recorders.h"
#include "support/SideConfigText.h"
#include "timetable/SimulatedTimetable.h"
#include "timetable/SlotSimulation.h"
#include "timetable/StationSettings.h"
#include "timetable/TimetablePlan.h"
#include "timetable/TimetableReader.h"

namespace vorel::timetable {
namespace {

using testing_support::SideConfigOf;

constexpr std::int64_t MinuteMs = 60'000;
constexpr std::int64_t HourMs = 60 * MinuteMs;
constexpr std::int64_t DayMs = 24 * HourMs;

Plan PlanOf(const std::string& slots) {
  settings::KeyerSettings base = StationSettings();
  base.StartId.Text = "DE G4ABC";
  base.StopId.Text = "G4ABC";
  const settings::SideConfig side = SideConfigOf(StationDigital + "[timetable]\n" + slots);
  const Timetable table = ReadTimetable(side, "/nowhere");
  EXPECT_TRUE(table.Problems.empty()) << table.Problems.front();
  return PlanTimetable(table, base, side);
}

// A 10-minute cycle: a short QRSS text at :00 with its identifications, WSPR-2 at :04.
const char* const TenMinutes = "cycle=10\nslot=00:00 qrss dot=1000 text=1 startid=1 stopid=1\nslot=04:00 wspr-2\n";

bool LineEvent(const std::string& text) {
  return text.starts_with("key ") || text.starts_with("ptt ") || text.starts_with("tone") ||
         text.starts_with("digital");
}

// A line change and its instant from the slot's: "+1102 ptt on".
struct Offset {
  std::int64_t Ms;
  std::string Text;
  friend bool operator==(const Offset&, const Offset&) = default;
  friend void PrintTo(const Offset& o, std::ostream* os) { *os << (o.Ms >= 0 ? "+" : "") << o.Ms << " " << o.Text; }
};

// What the slot does alone on a clock in UTC, started at its instant as simulate does.
std::vector<Offset> Alone(const PlannedSlot& slot, std::int64_t instantUtcMs) {
  const std::int64_t instantOfDay = ((instantUtcMs % DayMs) + DayMs) % DayMs;
  std::vector<Offset> offsets;
  EXPECT_TRUE(SimulateSlot(slot, instantOfDay, {}, [&](const engine::SimEvent& e) {
    if (LineEvent(e.Text)) offsets.push_back({e.TimeOfDayMs - instantOfDay, e.Text});
  }));
  return offsets;
}

struct Event {
  std::int64_t UtcMs;
  std::string Text;
};

// A slot as the run set it up: its note, its instant, and the line changes
// until the next slot's note.
struct SlotRun {
  std::string Label;
  std::int64_t InstantUtcMs = 0;
  std::vector<Event> Lines;
  std::vector<Offset> Offsets() const {
    std::vector<Offset> offsets;
    for (const Event& e : Lines) offsets.push_back({e.UtcMs - InstantUtcMs, e.Text});
    return offsets;
  }
};

class TimetableRun {
 public:
  TimetableRun(const Plan& plan, engine::SimClockSetup clock) {
    Table = std::make_unique<SimulatedTimetable>(plan, SlotSimulation{.Clock = std::move(clock)},
                                                 [this](const engine::SimEvent& e) {
                                                   Events.push_back({Table->Simulator().Clock().UtcMs(), e.Text});
                                                 });
  }
  void Until(std::int64_t elapsedMs) { Table->RunUntil(elapsedMs); }
  std::int64_t UtcMs() { return Table->Simulator().Clock().UtcMs(); }

  // The line changes before the first slot (none), then each slot's.
  std::vector<SlotRun> Slots() const {
    std::vector<SlotRun> slots(1);
    for (const Event& e : Events) {
      if (e.Text.starts_with("slot ")) {
        const std::size_t at = e.Text.find(" at ");
        const std::int64_t instantOfDay = core::TimeTextToSeconds(e.Text.substr(at + 4, 8)) * std::int64_t{1000};
        const std::int64_t noteOfDay = ((e.UtcMs % DayMs) + DayMs) % DayMs;
        // The note comes within the lead before the instant (or just after it, once a step moved it).
        std::int64_t ahead = instantOfDay - noteOfDay;
        if (ahead < -DayMs / 2) ahead += DayMs;
        slots.push_back({e.Text.substr(5, at - 5), e.UtcMs + ahead, {}});
      } else if (LineEvent(e.Text)) {
        slots.back().Lines.push_back(e);
      }
    }
    return slots;
  }
  std::vector<std::string> Passed() const {
    std::vector<std::string> passed;
    for (const Event& e : Events)
      if (e.Text.find(" let pass: ") != std::string::npos) passed.push_back(e.Text);
    return passed;
  }

  std::unique_ptr<SimulatedTimetable> Table;
  std::vector<Event> Events;
};

engine::SimClockSetup UtcClock(std::int32_t startMs, std::int64_t epochDay = 20'000) {
  engine::SimClockSetup clock;
  clock.StartMs = startMs;
  clock.EpochDay = epochDay;
  clock.ShowsUtc = true;
  return clock;
}

// Whole cycles of mixed slots: every slot set up, each keyed as alone at its
// instant (its identifications too), and nothing keyed between slots.
TEST(RunningTimetable, MixedCyclesKeyEachSlotAsAloneAtItsInstant) {
  struct Case {
    const char* Name;
    std::string Slots;
    std::int64_t RunMs;  // from a minute before the first cycle
    std::size_t SlotCount;
    engine::SimClockSetup Clock;
  };
  engine::SimClockSetup brussels;
  brussels.Zone = "Europe/Brussels";
  brussels.EpochDay = 20'000;  // 2024-10-04: CEST, no change that day
  brussels.StartMs = static_cast<std::int32_t>(2 * HourMs - MinuteMs);  // 23:59 UTC the day before
  const Case cases[] = {
      {"one hour, UTC",
       "cycle=60\n"
       "slot=00:00 qrss ratio=3 dot=3000 text=1 startid=1\n"
       "slot=10:00 fst4w-300\n"
       "slot=20:00 dfcw variant=single dot=10000 text=1\n"
       "slot=30:00 fskcw dot=1500 text=2 stopid=1\n"
       "slot=40:00 wspr-2\n"
       "slot=42:00 wspr-2 dbm=30\n"
       "slot=44:00 fst4w-120\n",
       2 * HourMs, 14, UtcClock(static_cast<std::int32_t>(12 * HourMs - MinuteMs))},
      {"one day, a clock in Brussels",
       "cycle=1440\n"
       "slot=00:00 qrss dot=3000 text=1 startid=1 stopid=1\n"
       "slot=60:00 wspr-2\n"
       "slot=330:00 dfcw dot=5000 gap=1000 text=1\n"
       "slot=720:00 fst4w-900\n"
       "slot=1000:00 fskcw ratio=2 dot=2000 text=1\n"
       "slot=1438:00 wspr-2\n",
       DayMs + MinuteMs - 1'000, 7, brussels},
  };
  for (const Case& c : cases) {
    const Plan plan = PlanOf(c.Slots);
    TimetableRun run(plan, c.Clock);
    run.Until(c.RunMs);
    const std::int64_t endUtcMs = run.UtcMs();
    const std::vector<SlotRun> slots = run.Slots();
    EXPECT_TRUE(slots.front().Lines.empty()) << c.Name << ": nothing before the first slot";
    ASSERT_EQ(slots.size(), c.SlotCount + 1) << c.Name;
    EXPECT_TRUE(run.Passed().empty()) << c.Name << ": " << run.Passed().front();
    for (std::size_t i = 1; i < slots.size(); ++i) {
      const SlotRun& slot = slots[i];
      const PlannedSlot& planned = plan.Slots[(i - 1) % plan.Slots.size()];
      EXPECT_EQ(slot.Label, SlotLabel(planned)) << c.Name << " slot " << i;
      if (slot.InstantUtcMs + planned.EndMs - planned.StartMs > endUtcMs) continue;  // the run ends within it
      const std::vector<Offset> alone = Alone(planned, slot.InstantUtcMs);
      EXPECT_EQ(slot.Offsets(), alone) << c.Name << ": " << slot.Label << " at " << slot.InstantUtcMs;
      ASSERT_FALSE(alone.empty());
      EXPECT_GE(alone.front().Ms, 0) << c.Name;
      EXPECT_LE(alone.back().Ms, planned.EndMs - planned.StartMs) << c.Name << ": within its planned length";
      if (planned.Settings.Digital) {
        EXPECT_EQ(alone.front(), (Offset{2, "ptt on"})) << "PTT at the boundary's tick";
        EXPECT_EQ(alone[1].Ms, 1000) << "the first symbol 1 s after it: " << alone[1].Text;
      }
    }
  }
}

// The plan's slot a run's note names (each label once in these plans).
const PlannedSlot& PlannedOf(const Plan& plan, const std::string& label) {
  for (const PlannedSlot& p : plan.Slots)
    if (SlotLabel(p) == label) return p;
  ADD_FAILURE() << "no slot " << label;
  return plan.Slots.front();
}

std::vector<std::string> Texts(const std::vector<Offset>& offsets) {
  std::vector<std::string> texts;
  for (const Offset& o : offsets) texts.push_back(o.Text);
  return texts;
}

// Steps of the clock between slots, during one and in a slot's lead, on a
// clock in UTC from 11:59:00: a slot sending is never cut, a slot waiting is
// taken again on the new clock (or let pass when its instant was jumped
// over), and every later slot keys on the new clock's instants.
TEST(RunningTimetable, ClockStepsMoveTheNextSlotsNeverTheOneSending) {
  struct Case {
    const char* Name;
    engine::SimClockStep Step;  // at a time of day shown before it
    // Each slot's note as it is set up, "-" where its lines are those of
    // the slot alone at its instant, "cut" where the step falls in them
    // (the same changes, those after the step moved by it), "none" where it
    // keys nothing.
    std::vector<std::string> Slots;
    std::vector<std::string> Passed;
  };
  const std::int32_t at = 12 * 3'600'000;
  const Case cases[] = {
      {"forward between slots", {at + 6 * 60'000, 120'000}, {"-", "-", "-", "-", "-", "-"}, {}},
      {"back between slots", {at + 6 * 60'000, -120'000}, {"-", "-", "-", "-", "-", "-"}, {}},
      {"back over two slots", {at + 6 * 60'000, -600'000}, {"-", "-", "-", "-", "-", "-", "-", "-"}, {}},
      {"forward while QRSS sends", {at + 30'000, 60'000}, {"cut", "-", "-", "-", "-", "-"}, {}},
      {"back while QRSS sends", {at + 30'000, -60'000}, {"cut", "-", "-", "-", "-", "-"}, {}},
      {"back while WSPR-2 sends", {at + 5 * 60'000, -60'000}, {"-", "cut", "-", "-", "-", "-"}, {}},
      {"forward while WSPR-2 sends", {at + 5 * 60'000, 30'000}, {"-", "cut", "-", "-", "-", "-"}, {}},
      // Between two ticks: the engine sees it first, and would begin at once.
      {"forward over a QRSS instant in its lead",
       {at + 9 * 60'000 + 58'050, 10'000},
       {"-", "-", "none", "-", "-", "-"},
       {"QRSS1 at 12:10:00 UTC let pass: the clock stepped past its instant"}},
      {"back in a QRSS lead", {at + 9 * 60'000 + 58'000, -20'000}, {"-", "-", "-", "-", "-", "-"}, {}},
      {"back before the slot ahead in a QRSS lead",
       {at + 9 * 60'000 + 58'050, -600'000},
       {"-", "-", "none", "-", "-", "-", "-", "-", "-"},
       {}},
      {"a little forward in a QRSS lead", {at + 9 * 60'000 + 58'000, 500}, {"-", "-", "-", "-", "-", "-"}, {}},
      // On the runner's look: it sees it first.
      {"forward over a WSPR-2 boundary in its lead",
       {at + 13 * 60'000 + 58'000, 5'000},
       {"-", "-", "-", "none", "-", "-"},
       {"WSPR-2 at 12:14:00 UTC let pass: the clock passed its instant before it began"}},
      {"back in a WSPR-2 lead", {at + 13 * 60'000 + 58'000, -30'000}, {"-", "-", "-", "-", "-", "-"}, {}},
  };
  const Plan plan = PlanOf(TenMinutes);
  for (const Case& c : cases) {
    engine::SimClockSetup clock = UtcClock(at - 60'000);
    clock.Steps = {c.Step};
    TimetableRun run(plan, clock);
    run.Until(27 * MinuteMs - c.Step.DeltaMs);  // to 12:26:00 on the new clock
    const std::vector<SlotRun> slots = run.Slots();
    EXPECT_TRUE(slots.front().Lines.empty()) << c.Name;
    ASSERT_EQ(slots.size(), c.Slots.size() + 1) << c.Name;
    EXPECT_EQ(run.Passed(), c.Passed) << c.Name;
    for (std::size_t i = 0; i < c.Slots.size(); ++i) {
      const SlotRun& slot = slots[i + 1];
      const std::vector<Offset> alone = Alone(PlannedOf(plan, slot.Label), slot.InstantUtcMs);
      const std::string& expected = c.Slots[i];
      const std::string where = std::string(c.Name) + ": " + slot.Label + " set up " + std::to_string(i + 1);
      if (expected == "-") {
        EXPECT_EQ(slot.Offsets(), alone) << where;
      } else if (expected == "none") {
        EXPECT_TRUE(slot.Lines.empty()) << where;
      }
      if (expected != "cut") continue;
      // Never cut: the same changes, those after the step each moved by it.
      EXPECT_EQ(Texts(slot.Offsets()), Texts(alone)) << where;
      ASSERT_EQ(slot.Lines.size(), alone.size()) << where;
      std::size_t moved = 0;
      for (std::size_t k = 0; k < alone.size(); ++k) {
        const std::int64_t by = slot.Offsets()[k].Ms - alone[k].Ms;
        EXPECT_TRUE(by == 0 || by == c.Step.DeltaMs) << where << " change " << k << " moved by " << by;
        moved += by != 0 ? 1 : 0;
      }
      EXPECT_GT(moved, 0u) << where << ": the step fell within it";
    }
  }
}

// The nights the clocks change in Brussels, on a clock that shows local time:
// every slot keys on its UTC instant, one sending across the change is not
// moved in UTC, and the slot at the change itself goes out (in autumn its
// engine waited for the hour shown twice, and it is set up again in its
// second: one tick late).
TEST(RunningTimetable, DaylightSavingNightsKeepTheSlotsOnUtc) {
  struct Case {
    const char* Name;
    int Month;  // of 2027: the last Sunday, the change at 01:00 UTC
    int Day;
    const char* Slots;
    std::int32_t StartShownMs;   // on the local clock, 00:39 UTC
    std::vector<std::int64_t> LateMs;  // each slot's changes against it alone
  };
  const std::int32_t h = 3'600'000;
  const char* const acrossTheChange = "cycle=60\nslot=58:00 qrss dot=1000 text=2\nslot=10:00 wspr-2\n";
  const Case cases[] = {
      {"spring", 3, 28, TenMinutes, h + 39 * 60'000, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"autumn", 10, 31, TenMinutes, 2 * h + 39 * 60'000, {0, 0, 0, 0, 100, 0, 0, 0}},
      {"spring, a slot sending across it", 3, 28, acrossTheChange, h + 39 * 60'000, {0, 0}},
      {"autumn, a slot sending across it", 10, 31, acrossTheChange, 2 * h + 39 * 60'000, {0, 0}},
  };
  for (const Case& c : cases) {
    const Plan plan = PlanOf(c.Slots);
    engine::SimClockSetup clock;
    clock.Zone = "Europe/Brussels";
    clock.EpochDay = *engine::EpochDayOf(2027, c.Month, c.Day);
    clock.StartMs = c.StartShownMs;
    TimetableRun run(plan, clock);
    ASSERT_EQ(run.UtcMs() % DayMs, 39 * MinuteMs) << c.Name;
    run.Until(40 * MinuteMs);
    const std::vector<SlotRun> slots = run.Slots();
    EXPECT_TRUE(run.Passed().empty()) << c.Name << ": " << run.Passed().front();
    ASSERT_EQ(slots.size(), c.LateMs.size() + 1) << c.Name;
    for (std::size_t i = 0; i < c.LateMs.size(); ++i) {
      const SlotRun& slot = slots[i + 1];
      std::vector<Offset> expected = Alone(PlannedOf(plan, slot.Label), slot.InstantUtcMs);
      for (Offset& o : expected) o.Ms += c.LateMs[i];
      EXPECT_EQ(slot.Offsets(), expected) << c.Name << ": " << slot.Label << " at "
                                          << core::FormatTimeOfDayMs(slot.InstantUtcMs % DayMs) << " UTC";
    }
  }
}

// Each slot's label as it was set up: its lines are those of the slot alone
// at its instant, but with " none" where it keyed nothing and " cut" where
// the test looks at them itself.
void ExpectSlots(const Plan& plan, const TimetableRun& run, const std::vector<std::string>& expected,
                 const std::string& name) {
  const std::vector<SlotRun> slots = run.Slots();
  EXPECT_TRUE(slots.front().Lines.empty()) << name;
  ASSERT_EQ(slots.size(), expected.size() + 1) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const SlotRun& slot = slots[i + 1];
    const std::string& label = expected[i].substr(0, expected[i].find(' '));
    const std::string where = name + ": " + slot.Label + " set up " + std::to_string(i + 1);
    EXPECT_EQ(slot.Label, label) << where;
    if (expected[i].ends_with(" none")) {
      EXPECT_TRUE(slot.Lines.empty()) << where;
    } else if (!expected[i].ends_with(" cut")) {
      EXPECT_EQ(slot.Offsets(), Alone(PlannedOf(plan, slot.Label), slot.InstantUtcMs)) << where;
    }
  }
}

// A line lost while WSPR-2 sends: the slot ends with everything off, the
// slot while the port does not open is let pass with its reason, and the
// slots once it is back key as alone.
TEST(RunningTimetable, ALostLineEndsItsSlotAndTheNextSendsOnceBack) {
  const Plan plan = PlanOf(TenMinutes);
  TimetableRun run(plan, UtcClock(12 * 3'600'000 - 60'000));
  testing::SwitchLog log;
  testing::RecordingOutput rig(log, "rig");
  run.Table->Simulator().AddOutput(rig);
  bool back = true;
  run.Table->PortOpens = [&back](std::string& why) {
    why = "rig localhost:4532: connection refused";
    return back;
  };
  run.Until(5 * MinuteMs + 30'000);  // 12:04:30, WSPR-2 sending
  rig.HeldAnswer = [] { return hw::LineFailure("rig localhost:4532", EIO); };
  back = false;
  run.Until(12 * MinuteMs);
  EXPECT_FALSE(run.Table->Simulator().Lines().KeyOn() || run.Table->Simulator().Lines().PttOn());
  rig.HeldAnswer = nullptr;
  back = true;
  run.Until(23 * MinuteMs);  // to 12:22:00
  EXPECT_EQ(run.Passed(), std::vector<std::string>{"QRSS1 at 12:10:00 UTC let pass: rig localhost:4532: connection refused"});
  const std::vector<SlotRun> slots = run.Slots();
  ASSERT_EQ(slots.size(), 5u) << "12:10 is never set up";
  // WSPR-2 at 12:04: its first changes as alone, then everything off within a tick of the loss.
  const std::vector<Offset> wspr = slots[2].Offsets();
  const std::vector<Offset> alone = Alone(plan.Slots[1], slots[2].InstantUtcMs);
  ASSERT_EQ(wspr.size(), 5u) << ::testing::PrintToString(wspr);
  EXPECT_EQ(std::vector<Offset>(wspr.begin(), wspr.begin() + 3), std::vector<Offset>(alone.begin(), alone.begin() + 3));
  EXPECT_EQ(Texts({wspr.begin() + 3, wspr.end()}), (std::vector<std::string>{"key off", "ptt off"}));
  EXPECT_GE(wspr[3].Ms, 30'000);
  EXPECT_LE(wspr[4].Ms, 30'000 + 100);
  ExpectSlots(plan, run, {"QRSS1", "WSPR-2 cut", "WSPR-2", "QRSS1"}, "a lost line");
}

// A reload: the plan from the next slot on. A slot sending ends first; one
// set up and waiting is dropped for the new plan's.
TEST(RunningTimetable, AChangedPlanTakesOverFromTheNextSlot) {
  struct Case {
    const char* Name;
    std::int64_t AtMs;  // from 11:59:00
    std::vector<std::string> Slots;
  };
  const Case cases[] = {
      {"while QRSS sends", MinuteMs + 20'000, {"QRSS1", "FST4W-120", "DFCW1", "FST4W-120"}},
      {"while waiting for WSPR-2", 3 * MinuteMs, {"QRSS1", "FST4W-120", "DFCW1", "FST4W-120"}},
      {"in the lead of QRSS", 58'000, {"QRSS1 none", "DFCW1", "FST4W-120", "DFCW1", "FST4W-120"}},
  };
  const Plan before = PlanOf(TenMinutes);
  const Plan after = PlanOf("cycle=10\nslot=00:00 dfcw dot=1000 text=1\nslot=06:00 fst4w-120\n");
  for (const Case& c : cases) {
    TimetableRun run(before, UtcClock(12 * 3'600'000 - 60'000));
    run.Until(c.AtMs);
    run.Table->TakePlan(after);
    run.Until(19 * MinuteMs);  // to 12:18:00
    EXPECT_TRUE(run.Passed().empty()) << c.Name << ": " << run.Passed().front();
    Plan both = before;
    both.Slots.insert(both.Slots.end(), after.Slots.begin(), after.Slots.end());
    ExpectSlots(both, run, c.Slots, c.Name);
  }
}

}  // namespace
}  // namespace vorel::timetable
