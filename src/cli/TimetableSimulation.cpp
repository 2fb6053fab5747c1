#include "cli/TimetableSimulation.h"

#include <string>

#include "cli/SimulationRun.h"
#include "digital/BeaconMessage.h"
#include "engine/TimeOps.h"
#include "settings/AudioConfig.h"
#include "timetable/SlotSimulation.h"

namespace vorel::cli {

namespace {

constexpr std::int64_t DayMs = 86'400'000;

std::string Clock(std::int64_t msOfDay) {
  return engine::FormatClockMs(static_cast<std::int32_t>(msOfDay % DayMs));
}

void DigitalSlot(CommandContext& c, const timetable::PlannedSlot& slot, std::int64_t instantMs) {
  const settings::DigitalConfig& digital = *slot.Settings.Digital;
  c.Out << Clock(instantMs) << " slot " << slot.Source.Text << '\n';
  c.Out << Clock(instantMs + digital::StartDelayNs / 1'000'000) << " digital "
        << digital::ModeName(digital.Mode) << ' ' << digital::MessageText(*digital.Message()) << " at "
        << settings::FormatCentiHz(digital.AudioCentiHz) << " Hz until "
        << Clock(instantMs + (digital::StartDelayNs + digital::TransmissionNs(digital.Mode)) / 1'000'000)
        << ", not simulated\n";
}

bool MorseSlot(CommandContext& c, const timetable::PlannedSlot& slot, std::int64_t instantMs,
               const timetable::SlotSimulation& how) {
  // The slot's line at its instant, after what the engine did while it waited for it (--states).
  bool slotShown = false;
  const auto showSlot = [&] {
    if (!slotShown) c.Out << Clock(instantMs) << " slot " << slot.Source.Text << '\n';
    slotShown = true;
  };
  const bool ended = timetable::SimulateMorseSlot(slot, instantMs, how, [&](const engine::SimEvent& e) {
    if (e.ElapsedMs >= timetable::SlotLeadMs) showSlot();
    c.Out << engine::SimEventLog::Format(e) << '\n';
  });
  showSlot();
  return ended;
}

}  // namespace

int SimulateTimetable(CommandContext& c, const ChosenTimetable& chosen) {
  for (const char* option : {"--later", "--qso", "--for", "--tz", "--step"}) {
    if (c.Args.Has(option))
      throw UsageError(std::string("simulate ") + option +
                       " is for one text: a timetable's slots start at their instants in one cycle of UTC");
  }
  if (!chosen.Check.Refusals.empty()) {
    for (const std::string& refusal : chosen.Check.Refusals) c.Err << "vorel-cli: " << refusal << '\n';
    return ExitUsage;
  }
  const TickJitter jitter = SimulationJitter(c);
  timetable::SlotSimulation how{.Clock = SimulationClock(c),
                                .LogStates = c.Args.Has("--states"),
                                .JitterMs = jitter.MaxMs,
                                .Seed = jitter.Seed};
  how.Clock.ShowsUtc = true;  // the cycles are aligned to UTC midnight
  const timetable::Plan& plan = chosen.Plan;
  const std::int64_t cycleStartMs = how.Clock.StartMs / plan.CycleMs() * plan.CycleMs();
  for (const timetable::PlannedSlot& slot : plan.Slots) {
    const std::int64_t instantMs = cycleStartMs + slot.StartMs;
    if (slot.Settings.Digital) {
      DigitalSlot(c, slot, instantMs);
    } else if (!MorseSlot(c, slot, instantMs, how)) {
      c.Err << "vorel-cli: " << slot.Source.Text << " did not end in the "
            << (slot.EndMs - slot.StartMs) / 1000 << " s planned for it\n";
      return ExitFailure;
    }
  }
  c.Out << Clock(cycleStartMs + plan.CycleMs()) << " end\n";
  return ExitOk;
}

}  // namespace vorel::cli
