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
// on CLOCK_MONOTONIC. The tick counter turns over in the same nanosecond as
// the time of day's milliseconds (as on the simulated clock), so a deadline
// counted on it from a tick of the time of day falls where the simulation
// puts it, not up to 1 ms before or after.
class SystemClock final : public IClock, public ISleeper {
 public:
  SystemClock();
  // Times of day in UTC from the next reading on, or in the local zone (the
  // default). Safe from any thread.
  void SetUtc(bool utc) noexcept { FUtc.store(utc, std::memory_order_relaxed); }
  bool Utc() const noexcept { return FUtc.load(std::memory_order_relaxed); }

  std::int32_t NowMs() override;
  std::uint32_t TickMs() override;
  std::int64_t UtcNowMs() override;
  void SleepMs(std::uint32_t ms) override;
  // The CLOCK_MONOTONIC instant at which TickMs() reaches tickMs.
  std::int64_t MonotonicNsOfTick(std::uint32_t tickMs) const;

 private:
  std::atomic<bool> FUtc{false};
  // The last second converted: its CLOCK_REALTIME second and zone above
  // SecondFields, the hour, minute and second of the day in them.
  static constexpr std::uint64_t SecondFields = (std::uint64_t{1} << 17) - 1;
  std::atomic<std::uint64_t> FSecond{~std::uint64_t{0}};
  std::int64_t FPhaseNs = 0;  // added to CLOCK_MONOTONIC: its ms boundaries are those of CLOCK_REALTIME
};

}  // namespace vorel::hw
