#pragma once

#include <cstdint>

#include "hw/IClock.h"
#include "hw/ISleeper.h"

namespace vorel::hw {

// Milliseconds since midnight from a broken-down local time: whole ms, no
// floating point. A leap second (second 60) reads as the last ms of its minute.
std::int32_t TimeOfDayMs(int hour, int minute, int second, long nanoseconds);

// The system's clocks: local time of day from CLOCK_REALTIME, the tick counter
// from CLOCK_MONOTONIC; sleeping on CLOCK_MONOTONIC.
class SystemClock final : public IClock, public ISleeper {
 public:
  std::int32_t NowMs() override;
  std::uint32_t TickMs() override;
  void SleepMs(std::uint32_t ms) override;
};

}  // namespace vorel::hw
