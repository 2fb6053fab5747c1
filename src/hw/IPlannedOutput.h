#pragma once

#include <time.h>

#include <cstdint>
#include <span>

namespace vorel::hw {

// CLOCK_MONOTONIC in nanoseconds: the clock planned instants are given on,
// which no step of the time of day moves.
inline std::int64_t MonotonicNowNs() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The lines from an instant on.
struct PlannedLines {
  std::int64_t InstantNs = 0;  // CLOCK_MONOTONIC
  bool Key = false;
  bool Ptt = false;
};

// An output that sends better when it knows the switchings ahead (the sound
// card places each edge on the sample of its instant when told LeadNs
// before). After each step the keying hands it what it will switch next; the
// line calls that follow the plan change nothing more, and one that departs
// from it drops the rest of the plan and switches at once.
class IPlannedOutput {
 public:
  virtual ~IPlannedOutput() = default;
  virtual std::int64_t LeadNs() const noexcept = 0;
  // The lines as they stand, or as the plan leaves them when it runs.
  virtual PlannedLines LinesNow() const noexcept = 0;
  // The switchings up to untilNs, as known at fromNs; those already planned
  // (up to the last untilNs) are not planned again.
  virtual void Plan(std::int64_t fromNs, std::int64_t untilNs, std::span<const PlannedLines> changes) noexcept = 0;
};

}  // namespace vorel::hw
