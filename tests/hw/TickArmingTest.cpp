// The arithmetic of the absolute ticks and deadlines, in nanoseconds, and the
// system clock whose tick counter turns over with the time of day.
#include <gtest/gtest.h>

#include <ctime>

#include "hw/SystemClock.h"
#include "hw/TickArming.h"

namespace vorel::hw {
namespace {

constexpr std::int64_t Ms = NsPerMs;
constexpr std::int64_t Us = 1'000;
constexpr std::int64_t DayNs = std::int64_t{86'400'000} * Ms;
// 12:00:00 of a day since the epoch, in CLOCK_REALTIME nanoseconds.
constexpr std::int64_t Noon = 20'000 * DayNs + DayNs / 2;

struct TickCase {
  const char* Name;
  std::int64_t NowNs;
  std::int64_t TickNs;
};

const TickCase TickCases[] = {
    {"JustBeforeAMark", Noon - 1, Noon + 2 * Ms},
    {"AtAMark", Noon, Noon + 2 * Ms},
    {"JustAfterAMark", Noon + 1, Noon + 2 * Ms},
    {"OneNanosecondBeforeTheGuard", Noon + 2 * Ms - 1, Noon + 2 * Ms},
    {"AtTheGuardTheNextTick", Noon + 2 * Ms, Noon + 102 * Ms},
    {"JustAfterTheGuard", Noon + 2 * Ms + 1, Noon + 102 * Ms},
    {"HalfAMillisecondIn", Noon + 50 * Ms + 500 * Us, Noon + 102 * Ms},
    {"JustBeforeMidnight", 20'001 * DayNs - 1, 20'001 * DayNs + 2 * Ms},
    {"BetweenMidnightAndItsGuard", 20'001 * DayNs + Ms, 20'001 * DayNs + 2 * Ms},
    // A time of day counted from midnight, as the simulator keeps it.
    {"TimeOfDayJustBeforeMidnight", DayNs - 500 * Us, DayNs + 2 * Ms},
    {"TimeOfDayAtMidnight", 0, 2 * Ms},
    {"BeforeTheEpoch", -1, 2 * Ms},
};

class NextTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(NextTick, IsTheFirstMarkPlusGuardStrictlyAfterNow) {
  const TickCase& c = GetParam();
  EXPECT_EQ(NextTickNs(c.NowNs), c.TickNs);
}

INSTANTIATE_TEST_SUITE_P(Table, NextTick, ::testing::ValuesIn(TickCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(NextTickRange, NeverEarlyNeverMoreThanOneIntervalAhead) {
  // Every phase of an interval, in steps of 37 us, across midnight.
  for (std::int64_t now = 20'001 * DayNs - 300 * Ms; now < 20'001 * DayNs + 300 * Ms; now += 37 * Us) {
    const std::int64_t tick = NextTickNs(now);
    ASSERT_GT(tick, now);
    ASSERT_LE(tick - now, TickIntervalNs);
    ASSERT_EQ((tick - TickGuardNs) % TickIntervalNs, 0) << now;
  }
}

struct DeadlineCase {
  const char* Name;
  std::int64_t NowNs;    // CLOCK_MONOTONIC
  std::int64_t PhaseNs;  // added to it before the counter is read
  std::uint32_t TickMs;
  std::int64_t AtNs;
};

const DeadlineCase DeadlineCases[] = {
    {"AheadWithoutPhase", 5'000 * Ms + 300 * Us, 0, 5'100, 5'100 * Ms},
    {"AheadWithAPhase", 5'000 * Ms + 300 * Us, 400 * Us, 5'100, 5'100 * Ms - 400 * Us},
    {"ReachedThisMillisecond", 5'000 * Ms + 900 * Us, 0, 5'000, 5'000 * Ms},
    {"Passed", 5'000 * Ms, 0, 4'990, 4'990 * Ms},
    // The 32-bit counter wraps after 49.7 days: a deadline past the wrap.
    {"AcrossTheWrap", 4'294'967'000 * Ms, 0, 704, 4'294'968'000 * Ms},
};

class MonotonicDeadline : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(MonotonicDeadline, IsTheInstantTheCounterReachesIt) {
  const DeadlineCase& c = GetParam();
  const std::int64_t at = MonotonicNsOfTick(c.NowNs, c.PhaseNs, c.TickMs);
  EXPECT_EQ(at, c.AtNs);
  // The counter reads the deadline at that instant, and one less just before.
  EXPECT_EQ(static_cast<std::uint32_t>((at + c.PhaseNs) / Ms), c.TickMs);
  EXPECT_EQ(static_cast<std::uint32_t>((at - 1 + c.PhaseNs) / Ms), c.TickMs - 1);
}

INSTANTIATE_TEST_SUITE_P(Table, MonotonicDeadline, ::testing::ValuesIn(DeadlineCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Both of SystemClock's readings turn over in the same instant: read within
// one millisecond of the counter, their difference never changes. With any
// other phase it would take two values for a share of the readings as large
// as the phase.
TEST(SystemClockPhase, TheTickCounterTurnsOverWithTheTimeOfDay) {
  SystemClock clock;
  int consistent = 0;
  std::int64_t difference = -1;
  const timespec pause{0, 37'000};
  for (int i = 0; i < 2000; ++i) {
    const std::uint32_t before = clock.TickMs();
    const std::int32_t now = clock.NowMs();
    if (clock.TickMs() != before) continue;
    const std::int64_t d = ((std::int64_t{now} - before) % 1000 + 1000) % 1000;
    if (difference < 0) difference = d;
    EXPECT_EQ(d, difference) << "reading " << i;
    ++consistent;
    ::nanosleep(&pause, nullptr);
  }
  EXPECT_GT(consistent, 1000);
}

TEST(SystemClockPhase, ADeadlineInstantIsWhereTheCounterReachesIt) {
  SystemClock clock;
  const std::uint32_t deadline = clock.TickMs() + 3;
  const std::int64_t at = clock.MonotonicNsOfTick(deadline);
  timespec until{static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)};
  ASSERT_EQ(::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr), 0);
  EXPECT_GE(static_cast<std::int32_t>(clock.TickMs() - deadline), 0) << "never before the deadline";
}

}  // namespace
}  // namespace vorel::hw
