#include "cli/TimetableSimulation.h"

#include <string>

#include "cli/SimulationRun.h"
#include "core/TextConv.h"
#include "digital/BeaconMessage.h"
#include "engine/Simulator.h"
#include "engine/TimeOps.h"
#include "settings/AudioConfig.h"

namespace vorel::cli {

namespace {

constexpr std::int64_t DayMs = 86'400'000;
// Each slot's clock starts this long before its instant: the engine waits
// for its StartTime as Start > Later does.
constexpr std::int64_t LeadMs = 1000;
// Beyond its planned length a slot that has not ended is cut and said so.
constexpr std::int64_t SpareMs = 60'000;

std::string Clock(std::int64_t msOfDay) { return engine::FormatClockMs(static_cast<std::int32_t>(msOfDay % DayMs)); }

// "HHMMSS" of a time of day, as StartTime holds it.
std::string StartTimeOf(std::int64_t msOfDay) {
  std::string text = core::FormatTimeOfDayMs(msOfDay % DayMs);
  std::erase(text, ':');
  return text;
}

void DigitalSlot(CommandContext& c, const timetable::PlannedSlot& slot, std::int64_t instantMs) {
  const settings::DigitalConfig& digital = *slot.Settings.Digital;
  c.Out << Clock(instantMs) << " slot " << slot.Source.Text << '\n';
  c.Out << Clock(instantMs + digital::StartDelayNs / 1'000'000) << " digital " << digital::ModeName(digital.Mode)
        << ' ' << digital::MessageText(*digital.Message()) << " at " << settings::FormatCentiHz(digital.AudioCentiHz)
        << " Hz until " << Clock(instantMs + (digital::StartDelayNs + digital::TransmissionNs(digital.Mode)) / 1'000'000)
        << ", not simulated\n";
}

// The slot's own transmission on the simulator; false when it did not end in its planned length.
bool MorseSlot(CommandContext& c, const timetable::PlannedSlot& slot, std::int64_t instantMs,
               const engine::SimClockSetup& clockOfRun, const TickJitter& jitter) {
  settings::KeyerSettings s = slot.Settings;
  s.StartTime = StartTimeOf(instantMs);
  engine::SimClockSetup clock = clockOfRun;
  clock.StartMs = static_cast<std::int32_t>((instantMs - LeadMs + DayMs) % DayMs);
  engine::Simulator sim(s, clock);
  sim.SetLogStates(c.Args.Has("--states"));
  sim.SetTickJitter(jitter.MaxMs, jitter.Seed);
  // The slot's line at its instant, after what the engine did while it waited for it (--states).
  bool slotShown = false;
  const auto showSlot = [&] {
    if (!slotShown) c.Out << Clock(instantMs) << " slot " << slot.Source.Text << '\n';
    slotShown = true;
  };
  sim.StreamLogTo([&](const engine::SimEvent& e) {
    if (e.ElapsedMs >= LeadMs) showSlot();
    c.Out << engine::SimEventLog::Format(e) << '\n';
  });
  sim.OpenTransmit(false);
  const bool ended = sim.RunFor(LeadMs + slot.EndMs - slot.StartMs + SpareMs) != engine::SimEnd::Limit;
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
  engine::SimClockSetup clock = SimulationClock(c);
  clock.ShowsUtc = true;  // the cycles are aligned to UTC midnight
  const TickJitter jitter = SimulationJitter(c);
  const timetable::Plan& plan = chosen.Plan;
  const std::int64_t cycleStartMs = clock.StartMs / plan.CycleMs() * plan.CycleMs();
  for (const timetable::PlannedSlot& slot : plan.Slots) {
    const std::int64_t instantMs = cycleStartMs + slot.StartMs;
    if (slot.Settings.Digital) {
      DigitalSlot(c, slot, instantMs);
    } else if (!MorseSlot(c, slot, instantMs, clock, jitter)) {
      c.Err << "vorel-cli: " << slot.Source.Text << " did not end in the " << (slot.EndMs - slot.StartMs) / 1000
            << " s planned for it\n";
      return ExitFailure;
    }
  }
  c.Out << Clock(cycleStartMs + plan.CycleMs()) << " end\n";
  return ExitOk;
}

}  // namespace vorel::cli
