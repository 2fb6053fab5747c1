#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/KeyingEngine.h"
#include "engine/TransmissionState.h"
#include "hw/IClock.h"
#include "hw/IOutput.h"
#include "hw/IPlannedOutput.h"
#include "settings/KeyerSettings.h"

namespace vorel::runtime {

// After each step of the keying (a tick or a deadline): the next
// switchings, from a copy of the engine run ahead on a simulated clock, told
// to the outputs that place an edge better knowing them (the sound card).
// Keying thread only.
class LookAheadPlanner {
 public:
  // The look-ahead reaches this far past an output's lead, so that every
  // switching is planned at least the lead before it at the step before:
  // steps come every tick, and during a fast identification at its
  // deadlines, the longest gap a word space at 9 WPM (7 x 133 ms).
  static constexpr std::int64_t MarginMs = 1000;

  // The keying as it stands after a step.
  struct Keying {
    const engine::KeyingEngine& Engine;
    const engine::TransmissionState& State;
    const settings::RunState& Run;
    hw::IClock& Clock;
    bool Ticking;
    std::optional<std::uint32_t> DeadlineTickMs;  // a fast identification's next deadline
  };

  // monotonicNsOfTick: the factory's (IRuntimeFactory::MonotonicNsOfTick).
  explicit LookAheadPlanner(std::function<std::int64_t(std::uint32_t)> monotonicNsOfTick)
      : FMonotonicNsOfTick(std::move(monotonicNsOfTick)) {}

  // An output just opened: planned for from now on when it plans.
  void Track(hw::IOutput& output);
  // The outputs went away.
  void Forget() { FPlanned.clear(); }
  void Plan(const Keying& keying);

 private:
  std::function<std::int64_t(std::uint32_t)> FMonotonicNsOfTick;
  std::vector<hw::IPlannedOutput*> FPlanned;
};

}  // namespace vorel::runtime
