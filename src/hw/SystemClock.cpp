#include "hw/SystemClock.h"

#include <algorithm>
#include <ctime>

namespace vorel::hw {

std::int32_t TimeOfDayMs(int hour, int minute, int second, long nanoseconds) {
  const int ms = static_cast<int>(nanoseconds / 1'000'000);
  if (second >= 60) return ((hour * 60 + minute) * 60 + 59) * 1000 + 999;
  return ((hour * 60 + minute) * 60 + second) * 1000 + std::clamp(ms, 0, 999);
}

std::int32_t SystemClock::NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // localtime_r follows the zone in effect (TZ, /etc/localtime) and its
  // daylight-saving changes; gmtime_r has neither.
  std::tm day{};
  if (Utc()) ::gmtime_r(&now.tv_sec, &day);
  else ::localtime_r(&now.tv_sec, &day);
  return TimeOfDayMs(day.tm_hour, day.tm_min, day.tm_sec, now.tv_nsec);
}

std::uint32_t SystemClock::TickMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Wraps after 49 days; users take differences in 32-bit unsigned arithmetic.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec / 1'000'000));
}

void SystemClock::SleepMs(std::uint32_t ms) {
  timespec rest{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1'000'000L};
  // A signal cuts the sleep short; the waits above look at the clock again anyway.
  ::clock_nanosleep(CLOCK_MONOTONIC, 0, &rest, nullptr);
}

}  // namespace vorel::hw
