/*
 * Covers the small text conversions around numbers and times: trimming, digit and character
 * checks, clock times in both directions, durations and strict integer parsing. The clock tests
 * compare against a separate formatter in this file and feed its text back through the parser, so
 * both directions are tied to the same second.
 */
#include "core/TextConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vorel::core {
namespace {

TEST(TrimSpaces, RemovesOnlyOuterSpaces) {
  EXPECT_EQ(TrimSpaces("  12 "), "12");
  EXPECT_EQ(TrimSpaces("1 2"), "1 2");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimSpaces(""), "");
  // A tab is not a space: it stays, and it also shields what follows it.
  EXPECT_EQ(TrimSpaces("\t5 "), "\t5");
}

// Empty text counts as all digits, so a true result alone does not promise a number.
TEST(IsAllDigits, Cases) {
  struct Case {
    std::string_view Text;
    bool Expected;
  };
  const Case cases[] = {{"", true},    {"007", true},  {"-1", false},
                        {"1.5", false}, {"1 2", false}, {"12a", false}};
  for (const auto& c : cases) EXPECT_EQ(IsAllDigits(c.Text), c.Expected) << c.Text;
}

// A space means that nothing was invalid, which is unambiguous because the space itself is
// allowed. Small letters are refused, and so are % and *.
TEST(FirstInvalidCwChar, Cases) {
  struct Case {
    std::string_view Text;
    char Expected;
  };
  const Case cases[] = {
      {"CQ DE G3XYZ 73", ' '}, {"AB?/.@$ 09", ' '}, {"", ' '},      {"CQ, CQ;", ','},
      {"TEST %", '%'},         {"VVV *", '*'},      {"cq", 'c'},    {"A\xE9", '\xE9'},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstInvalidCwChar(c.Text), c.Expected) << c.Text;
}

TEST(IsValidStartTime, Cases) {
  struct Case {
    std::string_view Text;
    bool Expected;
  };
  // Six digits as hours, minutes and seconds, each pair within its range: 126000 fails on minute
  // 60 and 123460 on second 60. 12:345 has the right length but a character that is no digit.
  const Case cases[] = {
      {"000000", true},   {"235959", true},   {"240000", false}, {"126000", false},
      {"123460", false},  {"12345", false},   {"1234567", false}, {"12:345", false},
      {"12 345", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidStartTime(c.Text), c.Expected) << c.Text;
}

TEST(TimeTextToSeconds, Cases) {
  struct Case {
    std::string_view Text;
    std::int32_t Seconds;
  };
  // 7:05:09 has a one-digit hour: 7 x 3600 + 5 x 60 + 9 = 25509.
  const Case cases[] = {
      {"23:59:59", 86399}, {"00:00:00", 0}, {"7:05:09", 25509},
      {"12:00:00", 43200},
      // Short texts read their missing characters as 0, never beyond the text.
      {"", 0}, {"1", 3600},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeTextToSeconds(c.Text), c.Seconds) << c.Text;
}

// Works in integers only, so the expected text carries no rounding. It holds for seconds within
// one day: 86399 gives 23, 1439 mod 60 = 59, and 59.
std::string Clock(int seconds) {
  const auto two = [](int v) { return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; };
  return two(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

TEST(FormatTimeOfDay, EverySecondOfTheDayIsExact) {
  constexpr double msPerDay = 86'400'000.0;
  for (int second = 0; second < 86400; ++second) {
    const std::string expected = Clock(second);
    for (int ms : {0, 1, 499, 500, 999}) {
      const std::int64_t instant = std::int64_t{second} * 1000 + ms;
      ASSERT_EQ(FormatTimeOfDayMs(instant), expected) << instant;
      // Most fractions of a day have no exact double, so a product that falls just short of a
      // whole second must not show the second before, while 999 ms must not round up to the next
      // one.
      ASSERT_EQ(FormatTimeOfDay(static_cast<double>(instant) / msPerDay), expected) << instant;
    }
    ASSERT_EQ(TimeTextToSeconds(expected), second);
  }
}

TEST(FormatTimeOfDay, WholeDaysAndOddInputs) {
  EXPECT_EQ(FormatTimeOfDay(0.5), "12:00:00");
  EXPECT_EQ(FormatTimeOfDay(1.25), "06:00:00");
  // This lies about 0.00001 ms before midnight, so rounding to the nearest millisecond would show
  // 00:00:00.
  EXPECT_EQ(FormatTimeOfDay(0.9999999999999), "23:59:59");
  // Negative times count back from midnight: a quarter day before it is 18:00:00.
  EXPECT_EQ(FormatTimeOfDay(-0.25), "18:00:00");
  EXPECT_EQ(FormatTimeOfDay(std::nan("")), "00:00:00");
  EXPECT_EQ(FormatTimeOfDayMs(86'400'000 + 1000), "00:00:01");
  EXPECT_EQ(FormatTimeOfDayMs(-1000), "23:59:59");
}

TEST(FormatDuration, Cases) {
  struct Case {
    std::int32_t Seconds;
    std::string_view Text;
  };
  // Minutes run on without hours, past 65535 too. The smallest value has no positive counterpart
  // in 32 bits, so its sign cannot simply be flipped there: it splits into 35791394 x 60 + 8.
  const Case cases[] = {
      {0, "0'00\""},
      {59, "0'59\""},
      {61, "1'01\""},
      {125, "2'05\""},
      {3600, "60'00\""},
      {65535 * 60 + 59, "65535'59\""},
      {65536 * 60, "65536'00\""},
      {std::numeric_limits<std::int32_t>::max(), "35791394'07\""},
      {-61, "-1'01\""},
      {std::numeric_limits<std::int32_t>::min(), "-35791394'08\""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.Seconds), c.Text) << c.Seconds;
}

TEST(StrToInt, Converts) {
  struct Case {
    std::string_view Text;
    std::int32_t Value;
  };
  const Case cases[] = {{"0", 0}, {"12", 12}, {"007", 7}, {"-5", -5}, {"+7", 7},
                        {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<std::int32_t>::min()}};
  for (const auto& c : cases) EXPECT_EQ(StrToInt(c.Text), c.Value) << c.Text;
}

TEST(StrToInt, RefusesWithTheToolkitMessage) {
  // Outer spaces are refused, not trimmed, and 2147483648 is one above the largest 32-bit value.
  for (std::string_view text : {"", " 1", "1 ", "1a", "+", "-", "+-1", "2147483648", "1.5"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace vorel::core
