#include "hw/SystemClock.h"

#include <algorithm>
#include <ctime>

#include "hw/TickArming.h"

namespace vorel::hw {

std::int32_t TimeOfDayMs(int hour, int minute, int second, long nanoseconds) {
  const int ms = static_cast<int>(nanoseconds / 1'000'000);
  if (second >= 60) return ((hour * 60 + minute) * 60 + 59) * 1000 + 999;
  return ((hour * 60 + minute) * 60 + second) * 1000 + std::clamp(ms, 0, 999);
}

std::int32_t SystemClock::NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const bool utc = Utc();
  // The zone's offset changes on whole seconds only: one conversion a second
  // serves every reading within it (a tick reads the clock several times).
  const std::uint64_t key = (static_cast<std::uint64_t>(now.tv_sec) << 1 | (utc ? 1u : 0u)) << 17;
  std::uint64_t second = FSecond.load(std::memory_order_relaxed);
  if ((second & ~SecondFields) != key) {
    // localtime_r follows the zone in effect (TZ, /etc/localtime) and its
    // daylight-saving changes; gmtime_r has neither.
    std::tm day{};
    if (utc) ::gmtime_r(&now.tv_sec, &day);
    else ::localtime_r(&now.tv_sec, &day);
    second = key | static_cast<std::uint64_t>(day.tm_hour) << 12 | static_cast<std::uint64_t>(day.tm_min) << 6 |
             static_cast<std::uint64_t>(std::min(day.tm_sec, 60));
    FSecond.store(second, std::memory_order_relaxed);
  }
  return TimeOfDayMs(static_cast<int>(second >> 12 & 31), static_cast<int>(second >> 6 & 63),
                     static_cast<int>(second & 63), now.tv_nsec);
}

namespace {
std::int64_t ReadNs(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}
}  // namespace

SystemClock::SystemClock() {
  // The realtime reading taken between two monotonic ones, so the phase is
  // off by at most half the time of a reading (well under a microsecond).
  const std::int64_t before = ReadNs(CLOCK_MONOTONIC);
  const std::int64_t wall = ReadNs(CLOCK_REALTIME);
  const std::int64_t after = ReadNs(CLOCK_MONOTONIC);
  const std::int64_t phase = (wall - (before + (after - before) / 2)) % NsPerMs;
  FPhaseNs = phase < 0 ? phase + NsPerMs : phase;
}

std::uint32_t SystemClock::TickMs() {
  // Wraps after 49 days; users take differences in 32-bit unsigned arithmetic.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>((ReadNs(CLOCK_MONOTONIC) + FPhaseNs) / NsPerMs));
}

std::int64_t SystemClock::UtcNowMs() {
  // CLOCK_REALTIME counts UTC seconds, leap seconds left out, as the periods do.
  return ReadNs(CLOCK_REALTIME) / NsPerMs;
}

std::int64_t SystemClock::MonotonicNsOfTick(std::uint32_t tickMs) const {
  return hw::MonotonicNsOfTick(ReadNs(CLOCK_MONOTONIC), FPhaseNs, tickMs);
}

void SystemClock::SleepMs(std::uint32_t ms) {
  timespec rest{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1'000'000L};
  // A signal cuts the sleep short; the waits above look at the clock again anyway.
  ::clock_nanosleep(CLOCK_MONOTONIC, 0, &rest, nullptr);
}

}  // namespace vorel::hw
