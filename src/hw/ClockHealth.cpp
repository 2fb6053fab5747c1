#include "hw/ClockHealth.h"

namespace vorel::hw {

std::string DescribeClockHealth(const ClockHealthState& state) {
  if (!state.Known) return "clock state unknown";
  if (!state.Synchronised) return "clock NOT synchronised";
  // Whole milliseconds rounded up, at least 1: "±0 ms" would promise more
  // than any estimate can.
  const std::int64_t ms = state.EstimatedErrorUs <= 0 ? 1 : (state.EstimatedErrorUs + 999) / 1000;
  return "clock synchronised, \u00b1" + std::to_string(ms) + " ms";
}

}  // namespace vorel::hw
