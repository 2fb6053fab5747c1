#include "timetable/SlotSimulation.h"

#include <string>

#include "core/TextConv.h"
#include "engine/Simulator.h"

namespace vorel::timetable {

namespace {

constexpr std::int64_t DayMs = 86'400'000;
constexpr std::int64_t SpareMs = 60'000;

// "HHMMSS" of a time of day, as StartTime holds it.
std::string StartTimeOf(std::int64_t msOfDay) {
  std::string text = core::FormatTimeOfDayMs(msOfDay % DayMs);
  std::erase(text, ':');
  return text;
}

}  // namespace

bool SimulateMorseSlot(const PlannedSlot& slot, std::int64_t instantMsOfDay, const SlotSimulation& how,
                       const std::function<void(const engine::SimEvent&)>& sink) {
  settings::KeyerSettings s = slot.Settings;
  s.StartTime = StartTimeOf(instantMsOfDay);
  engine::SimClockSetup clock = how.Clock;
  clock.StartMs = static_cast<std::int32_t>((instantMsOfDay - SlotLeadMs + DayMs) % DayMs);
  engine::Simulator sim(s, clock);
  sim.SetLogStates(how.LogStates);
  sim.SetTickJitter(how.JitterMs, how.Seed);
  sim.StreamLogTo(sink);
  sim.OpenTransmit(false);
  return sim.RunFor(SlotLeadMs + slot.EndMs - slot.StartMs + SpareMs) != engine::SimEnd::Limit;
}

}  // namespace vorel::timetable
