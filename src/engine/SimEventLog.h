#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SimClock.h"

namespace vorel::engine {

// One thing an observer of the lines, the speaker or the engine saw.
struct SimEvent {
  std::int64_t ElapsedMs;    // since the simulation started
  std::int32_t TimeOfDayMs;  // on the simulated clock
  std::string Text;          // "key on", "ptt off", "tone 800", "chime", "state Transmitting"
};

// The simulation's timeline, stamped with the simulated clock.
class SimEventLog {
 public:
  explicit SimEventLog(SimClock& clock) : FClock(clock) {}

  void Add(std::string text);
  const std::vector<SimEvent>& Events() const { return FEvents; }
  // "HH:MM:SS.mmm EVENT"
  static std::string Format(const SimEvent& event);

 private:
  SimClock& FClock;
  std::vector<SimEvent> FEvents;
};

}  // namespace vorel::engine
