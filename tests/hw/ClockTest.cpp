/*
 * Checks the timer and clock arithmetic, mostly by tables of inputs and expected results that a
 * parameterized test runs row by row. Times are milliseconds since midnight, so rows near the end
 * of the day show how a result wraps. The last test reads the real system clock and therefore
 * checks a range, not one value.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "hw/PhaseLockedTimer.h"
#include "hw/SystemClock.h"

namespace vorel::hw {
namespace {

constexpr std::int32_t At(int h, int m, int s, int ms) {
  return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

struct DelayCase {
  std::int32_t NowMs;
  std::int32_t IntervalMs;
  std::int32_t DelayMs;
};

class PhaseLockedDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(PhaseLockedDelay, LandsGuardAfterTheNextMark) {
  const DelayCase& c = GetParam();
  EXPECT_EQ(PhaseLockedDelayMs(c.NowMs, c.IntervalMs), c.DelayMs);
}

// Each delay ends 2 ms, the guard, after a grid mark: at 1.500 s with a 1000 ms interval the tick
// is due at 2.002 s, 502 ms away. In the 7000 ms row a grid running on past midnight would give
// 2002.
INSTANTIATE_TEST_SUITE_P(
    Table, PhaseLockedDelay,
    ::testing::Values(DelayCase{At(12, 0, 0, 101), 100, 1},    // just before mark + guard
                      DelayCase{At(12, 0, 0, 100), 100, 2},    // exactly at a mark
                      DelayCase{At(12, 0, 0, 102), 100, 100},  // exactly at mark + guard: the next one
                      DelayCase{At(12, 0, 0, 150), 100, 52},
                      DelayCase{At(12, 0, 0, 999), 1000, 3},  // seconds
                      DelayCase{At(12, 0, 1, 2), 1000, 1000}, DelayCase{At(12, 0, 1, 500), 1000, 502},
                      DelayCase{At(23, 59, 59, 950), 100, 52},  // across midnight
                      DelayCase{At(23, 59, 59, 999), 1000, 3}, DelayCase{0, 100, 2}, DelayCase{1, 1000, 1},
                      DelayCase{At(23, 59, 59, 0), 7000, 1002}));  // the grid starts again at midnight

TEST(PhaseLockedDelay, EveryTickFallsOnTheGridWithinOneInterval) {
  // 7 shares no factor with 100, so two seconds of these steps meet every phase of the interval,
  // the last of them with ticks past midnight.
  for (std::int32_t now = At(23, 59, 58, 0); now < DayMs; now += 7) {
    const std::int32_t delay = PhaseLockedDelayMs(now, 100);
    ASSERT_GE(delay, 1);
    ASSERT_LE(delay, 100);
    EXPECT_EQ((now + delay) % DayMs % 100, core::TickGuardMs) << now;
  }
}

struct WaitCase {
  std::int32_t NowMs;
  std::int32_t TargetMs;
  std::int32_t StillMs;
};

class StillToWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(StillToWait, NeverFiresBeforeTheTarget) {
  const WaitCase& c = GetParam();
  EXPECT_EQ(MsStillToWait(c.NowMs, c.TargetMs, 100), c.StillMs);
}

// A target further ahead than the 100 ms interval counts as passed: with the clock set back an
// hour the answer is 0, not an hour's wait.
INSTANTIATE_TEST_SUITE_P(Table, StillToWait,
                         ::testing::Values(WaitCase{At(8, 0, 0, 101), At(8, 0, 0, 102), 1},  // woke early
                                           WaitCase{At(8, 0, 0, 102), At(8, 0, 0, 102), 0},
                                           WaitCase{At(8, 0, 0, 105), At(8, 0, 0, 102), 0},  // late
                                           WaitCase{At(23, 59, 59, 999), 2, 3},  // early, over midnight
                                           WaitCase{1, At(23, 59, 59, 902), 0},  // late, over midnight
                                           WaitCase{At(7, 0, 0, 102), At(8, 0, 0, 102),
                                                    0}));  // clock set back

struct TimeCase {
  int H, M, S;
  long Ns;
  std::int32_t Ms;
};

class TimeOfDay : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeOfDay, IsWholeMillisecondsSinceMidnight) {
  const TimeCase& c = GetParam();
  EXPECT_EQ(TimeOfDayMs(c.H, c.M, c.S, c.Ns), c.Ms);
}

// Nanoseconds are cut, not rounded, and second 60 is held at the day's last millisecond so that
// the result stays below DayMs.
INSTANTIATE_TEST_SUITE_P(Table, TimeOfDay,
                         ::testing::Values(TimeCase{0, 0, 0, 0, 0}, TimeCase{0, 0, 0, 999'999, 0},
                                           TimeCase{0, 0, 0, 1'000'000, 1},
                                           TimeCase{12, 34, 56, 789'123'456, At(12, 34, 56, 789)},
                                           TimeCase{23, 59, 59, 999'999'999, DayMs - 1},
                                           TimeCase{23, 59, 60, 500'000'000, DayMs - 1}));  // leap second

// UTC as the digital beacon's periods count it: the system's UTC, and what a
// clock set to show UTC shows, read around it.
TEST(SystemClockUtc, IsTheSystemsUtcAndWhatAUtcClockShows) {
  SystemClock clock;
  clock.SetUtc(true);
  // Floored because UtcNowMs gives whole milliseconds; an unfloored start could lie after it.
  const auto before = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const std::int64_t utc = clock.UtcNowMs();
  const std::int32_t shown = clock.NowMs();
  const auto after = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  EXPECT_GE(utc, before.time_since_epoch().count());
  EXPECT_LE(utc, after.time_since_epoch().count());
  const std::int64_t ofDay = utc % DayMs;
  // Adding DayMs covers midnight falling between the two reads: shown 1 and ofDay 86,399,999 give
  // 2.
  EXPECT_LE((shown - ofDay + DayMs) % DayMs, after.time_since_epoch().count() - before.time_since_epoch().count());
}

}  // namespace
}  // namespace vorel::hw
