/*
 * Checks the arithmetic on times of day held as milliseconds since midnight, where every sum has
 * to stay on a clock face that wraps at DayMs. Because a bare time of day cannot tell yesterday
 * from tomorrow, TimeReached decides by distance, and the tables probe both sides of its limit as
 * well as midnight. The remaining tests cover the rounding up to grid and tick marks, and the two
 * text forms, one rounded to seconds and one exact.
 */
#include "engine/TimeOps.h"

#include <gtest/gtest.h>

#include "core/TextConv.h"
#include "engine/EngineTestSupport.h"

namespace vorel::engine {
namespace {

using testing::Clock;
using testing::Minute;

struct ReachCase {
  const char* Now;
  std::int64_t TargetFromNowMs;  // negative: in the past
  bool Reached;
};

// Reached exactly when the target lies within the last 100 minutes; far
// targets ahead stay ahead, and midnight changes nothing.
const ReachCase ReachCases[] = {
    {"12:00:00", 0, true},
    {"12:00:00", -1, true},
    {"12:00:00", 1, false},
    {"12:00:00", -99 * Minute, true},
    {"12:00:00", -101 * Minute, false},
    {"12:00:00", 99 * Minute, false},
    {"12:00:00", 101 * Minute, false},
    {"12:00:00", 300 * Minute, false},
    {"00:30:00", -99 * Minute, true},     // target 22:51 of the day before
    {"00:30:00", -101 * Minute, false},   // 22:49: ahead, tomorrow night
    {"23:30:00", 99 * Minute, false},     // 01:09 tomorrow
    {"23:30:00", 101 * Minute, false},
    {"23:59:59.900", 1'100, false},       // the boundary 00:00:01.000 of a text started at 23:59:58
    {"00:00:01.000", 0, true},
};

TEST(TimeOpsTest, TimeReachedCountsOnlyTheLastHundredMinutes) {
  for (const ReachCase& c : ReachCases) {
    const std::int32_t now = Clock(c.Now);
    // The target is built with AddMs, so it wraps as real targets do: 99 minutes before 00:30
    // becomes 22:51, a larger number than now.
    const std::int32_t target = AddMs(now, c.TargetFromNowMs);
    EXPECT_EQ(TimeReached(target, now), c.Reached) << c.Now << " target " << c.TargetFromNowMs << " ms";
  }
}

TEST(TimeOpsTest, SumsAndDifferencesWrapAtMidnight) {
  EXPECT_EQ(AddMs(Clock("23:59:58"), 3'000), 1'000);
  EXPECT_EQ(AddMs(DayMs - 1, 1), 0);
  // 1000 - 3000 is -2000, which folds to 23:59:58.
  EXPECT_EQ(SubMs(1'000, 3'000), DayMs - 2'000);
  EXPECT_EQ(MsUntil(Clock("00:00:01"), Clock("23:59:59.900")), 1'100);
  EXPECT_EQ(MsUntil(Clock("11:59:59.999"), Clock("12:00:00")), DayMs - 1);  // just passed: almost a day
  // Out-of-range operands still land on the clock face.
  EXPECT_EQ(AddMs(5, 3 * std::int64_t{DayMs} + 7), 12);
  EXPECT_EQ(SubMs(-5, 0), DayMs - 5);
}

TEST(TimeOpsTest, NextMultipleIsStrictlyLater) {
  EXPECT_EQ(NextMultipleMs(60'000, Clock("10:00:59.500")), Clock("10:01:00"));
  // A time already on the mark moves a full step on, from 10:01:00 to 10:02:00.
  EXPECT_EQ(NextMultipleMs(60'000, Clock("10:01:00")), Clock("10:02:00"));
  EXPECT_EQ(NextMultipleMs(300'000, Clock("10:02:30")), Clock("10:05:00"));
  // The next hour after 23:30 is 24:00, which is given as 0.
  EXPECT_EQ(NextMultipleMs(3'600'000, Clock("23:30:00")), 0);
  // A step of 0 has no multiples, and the time comes back unchanged.
  EXPECT_EQ(NextMultipleMs(0, Clock("10:00:00")), Clock("10:00:00"));
}

TEST(TimeOpsTest, StartNowTakesTheNextTickMark) {
  EXPECT_EQ(NextTickMark(Clock("12:00:00.002")), Clock("12:00:00.100"));
  // Unlike NextMultipleMs, a time exactly on a tick mark is kept, so a start can use the mark it
  // falls on.
  EXPECT_EQ(NextTickMark(Clock("12:00:00.100")), Clock("12:00:00.100"));
  EXPECT_EQ(NextTickMark(Clock("12:00:00.199")), Clock("12:00:00.200"));
  EXPECT_EQ(NextTickMark(Clock("23:59:59.950")), 0);
}

// An exact half goes to the even second: 1500 gives 2, 2500 also gives 2, and 3500 gives 4. Near
// midnight 86 399 500 rounds up to 86 400 s and reads 24:00:00, not 00:00:00.
TEST(TimeOpsTest, FormatMsTimeRoundsHalfToEven) {
  const struct {
    std::int32_t Ms;
    const char* Text;
  } cases[] = {
      {0, "00:00:00"},        {499, "00:00:00"},      {500, "00:00:00"},      {501, "00:00:01"},
      {1'499, "00:00:01"},    {1'500, "00:00:02"},    {2'500, "00:00:02"},    {3'500, "00:00:04"},
      {86'399'499, "23:59:59"}, {86'399'500, "24:00:00"}, {86'399'600, "24:00:00"},
      {Clock("14:21:29.500"), "14:21:30"}, {Clock("14:21:30.500"), "14:21:30"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMsTime(c.Ms), c.Text) << c.Ms;
  // Whole seconds read as the clock text does, all day.
  for (std::int32_t s = 0; s < 86'400; ++s) {
    // ASSERT stops at the first second that differs, instead of reporting up to 86 400 failures.
    ASSERT_EQ(FormatMsTime(s * 1000), core::FormatTimeOfDayMs(s * 1000)) << s;
  }
}

TEST(TimeOpsTest, ClockTextKeepsTheMilliseconds) {
  EXPECT_EQ(FormatClockMs(Clock("09:05:03.042")), "09:05:03.042");
  // Nothing is rounded here, so the last millisecond of the day keeps its own text.
  EXPECT_EQ(FormatClockMs(DayMs - 1), "23:59:59.999");
}

}  // namespace
}  // namespace vorel::engine
