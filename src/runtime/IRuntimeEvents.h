#pragma once

#include <cstdint>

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
  // A step of the keying begins (a tick or a deadline), and it has ended:
  // what the lines do in between is what the step was meant to do at its instant.
  virtual void StepBegins([[maybe_unused]] const ServedStep& step) {}
  virtual void StepEnded() {}
};

}  // namespace vorel::runtime
