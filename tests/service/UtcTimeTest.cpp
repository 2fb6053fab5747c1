/*
 * Checks the conversion between UTC instants and ISO 8601 text in both directions, and the
 * rendering of a microsecond count as milliseconds. One table drives formatting at two precisions
 * and parsing back, so a disagreement between FormatUtcMs, FormatUtcUs and ParseUtc shows on the
 * same row. Text that ParseUtc must refuse comes back as nullopt.
 */
#include <gtest/gtest.h>

#include "service/UtcTime.h"

namespace vorel::service {
namespace {

using namespace std::chrono;

TEST(UtcTime, FormatsIso8601InUtcAndReadsItBack) {
  struct Case {
    UtcUs Instant;
    std::string Ms;
    std::string Us;
  };
  const sys_days day = year(2026) / December / 23;
  const Case cases[] = {
      {day + 17h + 21min + 44s + 123456us, "2026-12-23T17:21:44.123Z", "2026-12-23T17:21:44.123456Z"},
      {UtcUs{}, "1970-01-01T00:00:00.000Z", "1970-01-01T00:00:00.000000Z"},
      {sys_days(year(2028) / February / 29) + 23h + 59min + 59s + 999999us, "2028-02-29T23:59:59.999Z",
       "2028-02-29T23:59:59.999999Z"},
      // Before 1970 the day and the fraction still count forwards.
      {UtcUs{} - 1us, "1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999999Z"},
  };
  for (const Case& c : cases) {
    // floor rounds towards the past, unlike duration_cast: 1 us before 1970 becomes -1 ms and
    // prints 23:59:59.999, where truncation towards zero would give 1970-01-01.
    EXPECT_EQ(FormatUtcMs(floor<milliseconds>(c.Instant)), c.Ms);
    EXPECT_EQ(FormatUtcUs(c.Instant), c.Us);
    EXPECT_EQ(ParseUtc(c.Us), c.Instant) << c.Us;
    EXPECT_EQ(ParseUtc(c.Ms), floor<milliseconds>(c.Instant)) << c.Ms;
  }
  EXPECT_EQ(ParseUtc("2026-12-23T17:21:44Z"), day + 17h + 21min + 44s);
  EXPECT_EQ(ParseUtc("2026-12-23T17:21:44.5Z"), day + 17h + 21min + 44s + 500ms);
  for (const char* bad : {"", "2026-12-23 17:21:44.123Z", "2026-12-23T17:21:44.123", "2026-02-30T00:00:00Z",
                          "2026-12-23T24:00:00Z", "2026-12-23T17:21:44.Z", "2026-12-23T17:21:44.123+01:00",
                          "2026-12-23T17:21:44.1234567Z"}) {
    EXPECT_EQ(ParseUtc(bad), std::nullopt) << bad;
  }
}

TEST(UtcTime, MicrosecondsAsMilliseconds) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0.000"},
      {1, "0.001"},
      {2311, "2.311"},
      {-1500, "-1.500"},
      {-999, "-0.999"},
      {1'000'000, "1000.000"},
      {INT64_MIN, "-9223372036854775.808"},
  };
  // INT64_MIN has no positive counterpart in 64 bits, so a plain negation would overflow; -999
  // needs its sign although its whole part is 0.
  for (const auto& [us, text] : cases) EXPECT_EQ(FormatUsAsMs(us), text) << us;
}

}  // namespace
}  // namespace vorel::service
