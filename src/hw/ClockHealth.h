#pragma once

#include <cstdint>
#include <string>

namespace vorel::hw {

// What the kernel knows of the wall clock's synchronisation (NTP, PTP, GPS):
// a start at a time of day is only as good as the clock behind it.
struct ClockHealthState {
  bool Known = false;         // the state could be read at all
  bool Synchronised = false;  // a time source keeps the clock; false when it runs free
  std::int64_t EstimatedErrorUs = 0;
  std::int64_t MaxErrorUs = 0;
};

// The source of that state, behind an interface so tests can set it.
class IClockHealth {
 public:
  virtual ~IClockHealth() = default;
  // The state now; never blocks.
  virtual ClockHealthState Read() = 0;
};

// "clock synchronised, ±3 ms" / "clock NOT synchronised" / "clock state unknown"
std::string DescribeClockHealth(const ClockHealthState& state);

}  // namespace vorel::hw
