/*
 * Plays one Morse slot on a simulator of its own, from shortly before its instant until the engine
 * ends or the time limit is reached.
 */
#include "timetable/SlotSimulation.h"

#include <string>

#include "engine/Simulator.h"

namespace vorel::timetable {

namespace {

constexpr std::int64_t DayMs = 86'400'000;
constexpr std::int64_t SpareMs = 60'000;

}  // namespace

bool SimulateMorseSlot(const PlannedSlot& slot, std::int64_t instantMsOfDay, const SlotSimulation& how,
                       const std::function<void(const engine::SimEvent&)>& sink) {
  settings::KeyerSettings s = SettingsAt(slot, instantMsOfDay);
  engine::SimClockSetup clock = how.Clock;
  // Adding a day keeps the remainder from going negative: an instant of 0 starts the clock at
  // 86399000, one second before midnight.
  clock.StartMs = static_cast<std::int32_t>((instantMsOfDay - SlotLeadMs + DayMs) % DayMs);
  engine::Simulator sim(s, clock);
  sim.SetLogStates(how.LogStates);
  sim.SetTickJitter(how.JitterMs, how.Seed);
  sim.StreamLogTo(sink);
  sim.OpenTransmit(false);
  return sim.RunFor(SlotLeadMs + slot.EndMs - slot.StartMs + SpareMs) != engine::SimEnd::Limit;
}

}  // namespace vorel::timetable
