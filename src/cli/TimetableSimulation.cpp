/*
 * Runs a cycle's slots one after another on the simulated clock and prints their events as one
 * log. SimulateTimetable sets up the clock and jitter shared by the slots, and SimulatedSlot puts
 * each slot's own line among its events. Output is written as the simulation goes, so when a slot
 * overruns, the lines before it are already on Out.
 */
#include "cli/TimetableSimulation.h"

#include <string>

#include "cli/CyclePart.h"
#include "cli/SimulationRun.h"
#include "engine/TimeOps.h"
#include "timetable/SlotSimulation.h"

namespace vorel::cli {

namespace {

constexpr std::int64_t DayMs = 86'400'000;

std::string Clock(std::int64_t msOfDay) {
  // A cycle that ends at midnight gives 86'400'000, which wraps to 00:00:00.
  return engine::FormatClockMs(static_cast<std::int32_t>(msOfDay % DayMs));
}

bool SimulatedSlot(CommandContext& c, const timetable::PlannedSlot& slot, std::int64_t instantMs,
                   const timetable::SlotSimulation& how) {
  // The slot's line at its instant, after what the engine did while it waited for it (--states).
  bool slotShown = false;
  const auto showSlot = [&] {
    if (!slotShown) c.Out << Clock(instantMs) << " slot " << slot.Source.Text << '\n';
    slotShown = true;
  };
  const std::int64_t leadMs = timetable::SlotLeadMs(slot);
  const bool ended = timetable::SimulateSlot(slot, instantMs, how, [&](const engine::SimEvent& e) {
    // With a lead of 2'000, an event at 1'500 is printed above the slot's line and one at 2'000
    // below it.
    if (e.ElapsedMs >= leadMs) showSlot();
    c.Out << engine::SimEventLog::Format(e) << '\n';
  });
  // Names a slot that had no event at or after its instant; otherwise slotShown keeps the line
  // from being printed twice.
  showSlot();
  return ended;
}

}  // namespace

int SimulateTimetable(CommandContext& c, const ChosenTimetable& chosen) {
  RefuseOneTextOptions(c, "simulate", {"--later", "--qso", "--for", "--tz", "--step"});
  if (NameRefusals(c, chosen.Check)) return ExitUsage;
  const TickJitter jitter = SimulationJitter(c);
  timetable::SlotSimulation how{.Clock = SimulationClock(c),
                                .LogStates = c.Args.Has("--states"),
                                .JitterMs = jitter.MaxMs,
                                .Seed = jitter.Seed};
  how.Clock.ShowsUtc = true;  // the cycles are aligned to UTC midnight
  const timetable::Plan& plan = chosen.Plan;
  const CyclePart cycle = ChooseCyclePart(c, plan, how.Clock);
  for (const timetable::PlannedSlot& slot : plan.Slots) {
    if (!SimulatedSlot(c, slot, cycle.InstantMs(slot), how)) {
      c.Err << Overran(slot) << '\n';
      return ExitFailure;
    }
  }
  c.Out << Clock(cycle.CycleStartMs + plan.CycleMs()) << " end\n";
  return ExitOk;
}

}  // namespace vorel::cli
