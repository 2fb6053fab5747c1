#pragma once

// Time-of-day arithmetic of the engine. Every time is whole ms since
// midnight, 0 .. DayMs - 1; sums and differences wrap at midnight. Nothing
// else in the program adds or compares times of day by hand.

#include <cstdint>
#include <string>

#include "core/TextConv.h"
#include "hw/IClock.h"

namespace vorel::engine {

using core::DayMs;
// How far back a target still counts as reached: late ticks catch up within it.
inline constexpr std::int32_t ReachWindowMs = 6'000'000;

// The clock's time of day, brought into 0 .. DayMs - 1.
std::int32_t NowMs(hw::IClock& clock);
// a + b and a - b on the clock face (any inputs, always 0 .. DayMs - 1).
std::int32_t AddMs(std::int32_t a, std::int64_t b);
std::int32_t SubMs(std::int32_t a, std::int64_t b);
// The time of day of a count of seconds since midnight (StartSeconds).
std::int32_t SecondsOfDayMs(std::int32_t seconds);
// Time left until t, counted forward past midnight (a t just passed gives almost a day).
std::int32_t MsUntil(std::int32_t t, std::int32_t now);
// True exactly when t lies within the last 100 minutes up to now; every other t is ahead.
bool TimeReached(std::int32_t t, std::int32_t now);
// The next multiple of periodMs strictly after now (wrapping at midnight); now for periodMs <= 0.
std::int32_t NextMultipleMs(std::int32_t periodMs, std::int32_t now);
// "Start now": the mark of the next tick, now rounded up to a multiple of 100 ms.
std::int32_t NextTickMark(std::int32_t now);
// "HH:MM:SS", rounded to the nearest second, ties to even; 86,399,500 and up read 24:00:00.
std::string FormatMsTime(std::int32_t t);
// "HH:MM:SS.mmm", exact (event logs).
std::string FormatClockMs(std::int32_t t);

}  // namespace vorel::engine
