/*
 * Checks the names and the timing arithmetic of the digital modes, with all instants as 64-bit
 * nanoseconds since the Unix epoch. The tests lean on one rule: a transmission starts StartDelayNs
 * after a multiple of its mode's period. Fixed cases pin the edges of that rule, and sweeps over a
 * day of instants and over the repeat intervals check it as inequalities, without a second copy of
 * the formula. Loops over AllDigitalModes bring a mode added to that list under the same checks.
 */
#include "digital/DigitalMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vorel::digital {
namespace {

constexpr std::int64_t Second = 1'000'000'000;
constexpr std::int64_t Minute = 60 * Second;
// 2026-12-31 18:00:00 UTC, an hour: a boundary of every period.
constexpr std::int64_t Hour = 1'798'740'000LL * Second;

TEST(DigitalMode, WordsAndNamesRoundTrip) {
  for (const DigitalMode mode : AllDigitalModes) {
    EXPECT_EQ(ParseModeWord(ModeWord(mode)), mode);
    std::string upper = ModeWord(mode);
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(upper, ModeName(mode));
    EXPECT_EQ(ParseModeWord(ModeName(mode)), mode);
  }
  // A family name without its period, a length that is not offered and a leading blank are all
  // refused; nothing is trimmed or guessed.
  for (const char* bad : {"", "wspr", "fst4w", "fst4w-60", "wspr-15", " wspr-2"}) EXPECT_FALSE(ParseModeWord(bad));
}

// Every transmission fits its period after the 1 s start, and the tone
// spacing is the symbol rate.
TEST(DigitalMode, TransmissionsFitTheirPeriods) {
  EXPECT_EQ(TransmissionNs(DigitalMode::Wspr2), 110'592'000'000);  // 110.6 s
  EXPECT_NEAR(ToneSpacingHz(DigitalMode::Wspr2), 1.4648, 1e-4);
  for (const DigitalMode mode : AllDigitalModes) {
    SCOPED_TRACE(ModeName(mode));
    EXPECT_LT(StartDelayNs + TransmissionNs(mode), PeriodSeconds(mode) * Second);
    // The lower bound catches a symbol length that is too small: WSPR-2 ends at 111.592 s, above
    // 90 % of its 120 s, which is 108 s.
    EXPECT_GT(StartDelayNs + TransmissionNs(mode), PeriodSeconds(mode) * Second * 9 / 10);
    // With a spacing of one over the symbol's duration, spacing times transmission time gives the
    // symbol count: 1.46484375 x 110.592 = 162.
    EXPECT_NEAR(ToneSpacingHz(mode) * static_cast<double>(TransmissionNs(mode)) / 1e9,
                static_cast<double>(SymbolCount(mode)), 1e-6);
  }
}

TEST(DigitalMode, NextStartIsOneSecondAfterTheNextBoundaryWithRoomForTheLead) {
  struct Case {
    DigitalMode Mode;
    std::int64_t Now;
    std::int64_t Lead;
    std::int64_t Start;
  };
  // Both limits are inclusive: a start at this very instant still counts, and so does a lead that
  // fits exactly. Half a second past the hour, a lead of 0.5 s still gets Hour + 1 s, but one
  // nanosecond more moves the start to Hour + 121 s.
  const Case cases[] = {
      {DigitalMode::Wspr2, Hour, 0, Hour + Second},
      {DigitalMode::Wspr2, Hour + Second, 0, Hour + Second},
      {DigitalMode::Wspr2, Hour + Second + 1, 0, Hour + 2 * Minute + Second},
      {DigitalMode::Wspr2, Hour + Second / 2, Second / 2, Hour + Second},
      {DigitalMode::Wspr2, Hour + Second / 2, Second / 2 + 1, Hour + 2 * Minute + Second},
      {DigitalMode::Fst4w120, Hour + Minute, 0, Hour + 2 * Minute + Second},
      {DigitalMode::Fst4w300, Hour + Minute, 0, Hour + 5 * Minute + Second},
      {DigitalMode::Fst4w300, Hour - 1, 0, Hour + Second},
      {DigitalMode::Fst4w900, Hour + 14 * Minute, 0, Hour + 15 * Minute + Second},
      {DigitalMode::Fst4w900, Hour + 15 * Minute + 2 * Second, 0, Hour + 30 * Minute + Second},
      {DigitalMode::Fst4w1800, Hour + Minute, 0, Hour + 30 * Minute + Second},
      {DigitalMode::Fst4w1800, Hour + 31 * Minute, 0, Hour + 60 * Minute + Second},
      // Before the epoch the boundaries are still multiples of the period.
      {DigitalMode::Wspr2, -Minute, 0, Second},
      {DigitalMode::Wspr2, -3 * Minute, 0, -2 * Minute + Second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ModeName(c.Mode)) + " now " + std::to_string(c.Now) + " lead " + std::to_string(c.Lead));
    EXPECT_EQ(NextStartNs(c.Mode, c.Now, c.Lead), c.Start);
  }
}

// Over a day of instants: the start is a boundary + 1 s, leaves the lead,
// and no earlier start would.
TEST(DigitalMode, NextStartOverADay) {
  for (const DigitalMode mode : AllDigitalModes) {
    const std::int64_t period = PeriodSeconds(mode) * Second;
    // The uneven step of 7.123456789 s makes the instants fall at ever different places within the
    // periods.
    for (std::int64_t now = Hour; now < Hour + 24 * 60 * Minute; now += 7 * Second + 123'456'789) {
      const std::int64_t start = NextStartNs(mode, now, 2 * Second);
      ASSERT_EQ((start - StartDelayNs) % period, 0);
      ASSERT_GE(start - now, 2 * Second);
      // Together with the line above, this leaves just one possible boundary: the start one period
      // earlier would cut into the lead.
      ASSERT_LT(start - period - now, 2 * Second);
    }
  }
}

// Every interval of the settings (0..255 minutes): the starts fall on
// boundaries, never sooner than asked, and less than a period later.
TEST(DigitalMode, RepeatIntervalsRoundUpToWholePeriods) {
  for (const DigitalMode mode : AllDigitalModes) {
    for (std::int32_t minutes = 0; minutes <= 255; ++minutes) {
      SCOPED_TRACE(std::string(ModeName(mode)) + " every " + std::to_string(minutes) + " min");
      const std::int32_t seconds = PeriodsBetweenStarts(mode, minutes) * PeriodSeconds(mode);
      // An interval shorter than the period, 0 included, counts as one whole period.
      EXPECT_GE(seconds, std::max(minutes * 60, PeriodSeconds(mode)));
      EXPECT_LT(seconds, std::max(minutes * 60, PeriodSeconds(mode)) + PeriodSeconds(mode));
    }
  }
  // 5 minutes are 2.5 periods of 120 s and round up to 3, so the starts are 6 minutes apart.
  EXPECT_EQ(PeriodsBetweenStarts(DigitalMode::Wspr2, 5), 3);
  EXPECT_EQ(PeriodsBetweenStarts(DigitalMode::Fst4w1800, 60), 2);
  EXPECT_EQ(PeriodsBetweenStarts(DigitalMode::Fst4w900, 10), 1);
}

}  // namespace
}  // namespace vorel::digital
