#include "engine/TimeOps.h"

#include "core/Ticks.h"

namespace vorel::engine {

namespace {

// Any sum or difference, however far off, brought onto the clock face. Done
// in 64 bits so that no input can overflow.
std::int32_t OnClockFace(std::int64_t ms) {
  const std::int64_t rest = ms % DayMs;
  return static_cast<std::int32_t>(rest < 0 ? rest + DayMs : rest);
}

std::string TwoDigits(std::int64_t value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

std::int32_t NowMs(hw::IClock& clock) { return OnClockFace(clock.NowMs()); }

std::int32_t AddMs(std::int32_t a, std::int64_t b) { return OnClockFace(std::int64_t{a} + b % DayMs); }

std::int32_t SubMs(std::int32_t a, std::int64_t b) { return OnClockFace(std::int64_t{a} - b % DayMs); }

std::int32_t SecondsOfDayMs(std::int32_t seconds) { return OnClockFace(std::int64_t{seconds} * 1000); }

std::int32_t MsUntil(std::int32_t t, std::int32_t now) { return SubMs(t, now); }

bool TimeReached(std::int32_t t, std::int32_t now) {
  // Only the past 100 minutes count as reached, so a wait of any length up to
  // the rest of the day is waited out, and across midnight too.
  return SubMs(now, t) < ReachWindowMs;
}

std::int32_t NextMultipleMs(std::int32_t periodMs, std::int32_t now) {
  if (periodMs <= 0) return now;
  return AddMs(now / periodMs * periodMs, periodMs);
}

std::int32_t NextTickMark(std::int32_t now) {
  const std::int64_t n = OnClockFace(now);
  return OnClockFace((n + core::TickIntervalMs - 1) / core::TickIntervalMs * core::TickIntervalMs);
}

std::string FormatMsTime(std::int32_t t) {
  // Whole seconds, rounded half to even in integers: exact for every t.
  const std::int64_t ms = OnClockFace(t);
  std::int64_t seconds = ms / 1000;
  const std::int64_t rest = ms % 1000;
  if (rest > 500 || (rest == 500 && seconds % 2 == 1)) ++seconds;
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60);
}

std::string FormatClockMs(std::int32_t t) {
  const std::int64_t ms = OnClockFace(t);
  const std::int64_t seconds = ms / 1000;
  const std::int64_t milli = ms % 1000;
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60) + "." +
         static_cast<char>('0' + milli / 100) + TwoDigits(milli % 100);
}

}  // namespace vorel::engine
