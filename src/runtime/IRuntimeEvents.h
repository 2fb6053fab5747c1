#pragma once

#include <cstdint>
#include <string_view>

#include "engine/IEngineHost.h"

namespace vorel::runtime {

// The instant a step of the keying serves, so that a line it switches can be
// measured against it: a tick serves the 100 ms mark of the time of day it
// comes just after; a fast identification's step serves its deadline.
struct ServedStep {
  bool Deadline = false;
  std::uint32_t DeadlineTickMs = 0;  // on the clock's tick counter (TickMs), when Deadline
};

// What a runtime tells whoever shows it: the engine's events and the caption clock.
class IRuntimeEvents : public engine::IEngineEvents {
 public:
  // Just after each 100 ms mark while the caption clock runs.
  virtual void CaptionClockTick() = 0;
  // A step of the keying (a tick or a deadline) that told something or
  // changed the state has ended; the quiet ones are not told.
  virtual void StepEnded() {}
  // The transmission under way was ended from outside the engine's own
  // steps (the keying stalled with the key on, the process was stopped, a
  // test carrier reached its limit): everything is off, a beacon of repeats
  // goes on at its next start. message says when and why.
  virtual void KeyingInterrupted(std::string_view message) = 0;
};

// Hears the steps of the keying on the keying thread itself, as they happen:
// what the lines do between the two calls is what the step was meant to do
// at its instant.
class IStepMeter {
 public:
  virtual ~IStepMeter() = default;
  virtual void StepBegins(const ServedStep& step) = 0;
  virtual void StepEnded() = 0;
};

}  // namespace vorel::runtime
