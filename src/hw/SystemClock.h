#pragma once

#include <atomic>
#include <cstdint>

#include "hw/IClock.h"
#include "hw/ISleeper.h"

namespace vorel::hw {

// Milliseconds since midnight from a broken-down local time: whole ms, no
// floating point. A leap second (second 60) reads as the last ms of its minute.
std::int32_t TimeOfDayMs(int hour, int minute, int second, long nanoseconds);

// The system's clocks: the time of day from CLOCK_REALTIME, in the local zone
// or in UTC ([clock] time=), the tick counter from CLOCK_MONOTONIC; sleeping
// on CLOCK_MONOTONIC.
class SystemClock final : public IClock, public ISleeper {
 public:
  // Times of day in UTC from the next reading on, or in the local zone (the
  // default). Safe from any thread.
  void SetUtc(bool utc) noexcept { FUtc.store(utc, std::memory_order_relaxed); }
  bool Utc() const noexcept { return FUtc.load(std::memory_order_relaxed); }

  std::int32_t NowMs() override;
  std::uint32_t TickMs() override;
  void SleepMs(std::uint32_t ms) override;

 private:
  std::atomic<bool> FUtc{false};
};

}  // namespace vorel::hw
