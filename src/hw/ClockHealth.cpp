#include "hw/ClockHealth.h"

namespace vorel::hw {

std::string DescribeClockHealth(const ClockHealthState& state) {
  if (!state.Known) return "clock state unknown";
  if (!state.Synchronised) return "clock NOT synchronised";
  // Whole milliseconds, rounded up: an error is never reported smaller than it is.
  const std::int64_t ms = (state.EstimatedErrorUs + 999) / 1000;
  return "clock synchronised, \u00b1" + std::to_string(ms) + " ms";
}

}  // namespace vorel::hw
