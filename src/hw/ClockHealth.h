#pragma once

#include <cstdint>
#include <string>

namespace vorel::hw {

// How far the system clock can be trusted, as the kernel's time keeping says.
struct ClockHealthState {
  bool Known = false;
  bool Synchronised = false;
  std::int64_t EstimatedErrorUs = 0;
  std::int64_t MaxErrorUs = 0;
};

class IClockHealth {
 public:
  virtual ~IClockHealth() = default;
  virtual ClockHealthState Read() = 0;
};

// "clock synchronised, ±3 ms" / "clock NOT synchronised" / "clock state unknown"
std::string DescribeClockHealth(const ClockHealthState& state);

}  // namespace vorel::hw
