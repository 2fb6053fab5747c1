#pragma once

#include <cstdint>
#include <functional>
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
  // Events kept so far; none once StreamTo is given a sink.
  const std::vector<SimEvent>& Events() const { return FEvents; }
  // From now on every event goes to sink instead of being kept, so a long
  // simulation holds no more than one event.
  void StreamTo(std::function<void(const SimEvent&)> sink) { FSink = std::move(sink); }
  // "HH:MM:SS.mmm EVENT"
  static std::string Format(const SimEvent& event);

 private:
  SimClock& FClock;
  std::vector<SimEvent> FEvents;
  std::function<void(const SimEvent&)> FSink;
};

}  // namespace vorel::engine
