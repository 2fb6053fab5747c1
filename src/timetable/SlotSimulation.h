#pragma once

#include <cstdint>
#include <functional>

#include "engine/SimClock.h"
#include "engine/SimEventLog.h"
#include "timetable/TimetablePlan.h"

namespace vorel::timetable {

// A slot's simulated clock starts this long before its instant: the engine
// waits for its StartTime as Start > Later does.
inline constexpr std::int64_t SlotLeadMs = 1000;

struct SlotSimulation {
  engine::SimClockSetup Clock{};  // its StartMs is set for each slot
  bool LogStates = false;
  std::int64_t JitterMs = 0;
  std::uint64_t Seed = 1;
};

// A Morse slot of a plan on the simulated clock: its settings, started at
// instantMsOfDay (the slot's instant as the clock shows it), every event to
// sink. False when it had not ended a minute past its planned length.
bool SimulateMorseSlot(const PlannedSlot& slot, std::int64_t instantMsOfDay, const SlotSimulation& how,
                       const std::function<void(const engine::SimEvent&)>& sink);

}  // namespace vorel::timetable
