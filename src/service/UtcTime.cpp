/*
 * Converts between UTC instants and their ISO 8601 text, and prints microsecond counts as
 * milliseconds. Both formatters share Format and differ in the number of decimals. ParseUtc checks
 * the fixed positions of the text through Digits, then the fraction, the closing "Z" and the
 * ranges, and only then builds the instant.
 */
#include "service/UtcTime.h"

#include <charconv>
#include <cstdio>

namespace vorel::service {

namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::microseconds;

// Calendar arithmetic of <chrono>, not gmtime: exact for every instant, no time zone, no locale.
std::string Format(UtcUs instant, int decimals) {
  // floor, not a cast that rounds toward zero, keeps the time of day from going negative before
  // 1970: one millisecond before the epoch is 1969-12-31T23:59:59.999Z.
  const auto day = floor<days>(instant);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss time{instant - day};
  char text[40];
  const auto us = static_cast<long>(time.subseconds().count());
  const int n =
      std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld", static_cast<int>(date.year()),
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                    static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                    static_cast<long>(time.seconds().count()));
  // Copied out here because the buffer is used again for the fraction.
  std::string out(text, static_cast<std::size_t>(n));
  if (decimals == 3)
    std::snprintf(text, sizeof text, ".%03ldZ", us / 1000);
  else
    std::snprintf(text, sizeof text, ".%06ldZ", us);
  return out + text;
}

// Reads exactly count digits from position at. The loop is needed because from_chars alone would
// take a minus sign and would stop early at a non-digit, reading "1x" as 1.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  const char* begin = text.data() + at;
  for (std::size_t i = 0; i < count; ++i) {
    if (begin[i] < '0' || begin[i] > '9') return false;
  }
  return std::from_chars(begin, begin + count, value).ec == std::errc();
}

}  // namespace

std::string FormatUtcMs(UtcMs instant) {
  return Format(instant, 3);
}
std::string FormatUtcUs(UtcUs instant) {
  return Format(instant, 6);
}

std::optional<UtcUs> ParseUtc(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The order matters: substr throws when its position lies past the end, and each Digits call
  // that succeeds proves the text reaches the separator position tested next.
  if (!Digits(text, 0, 4, year) || text.substr(4, 1) != "-" || !Digits(text, 5, 2, month) ||
      text.substr(7, 1) != "-" || !Digits(text, 8, 2, day) || text.substr(10, 1) != "T" ||
      !Digits(text, 11, 2, hour) || text.substr(13, 1) != ":" || !Digits(text, 14, 2, minute) ||
      text.substr(16, 1) != ":" || !Digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  std::size_t at = 19;
  std::int64_t us = 0;
  if (text.substr(at, 1) == ".") {
    ++at;
    std::size_t count = 0;
    // Stops after six digits; a seventh is left over and fails the "Z" test below.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && count < 6) {
      us = us * 10 + (text[at] - '0');
      ++at;
      ++count;
    }
    if (count == 0) return std::nullopt;
    // Scales a short fraction to microseconds: ".12" has read 12 and becomes 120000.
    for (; count < 6; ++count) us *= 10;
  }
  if (text.substr(at) != "Z") return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // date.ok() refuses days such as 30 February. A leap second written as 60 is refused too.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
         std::chrono::seconds(second) + microseconds(us);
}

// The sign is printed on its own, since the whole part can be zero: -7 gives "-0.007".
std::string FormatUsAsMs(std::int64_t us) {
  const bool negative = us < 0;
  // Unsigned, so the most negative count has a magnitude too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(us) : static_cast<std::uint64_t>(us);
  char text[32];
  std::snprintf(text, sizeof text, "%s%llu.%03llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 1000),
                static_cast<unsigned long long>(magnitude % 1000));
  return text;
}

}  // namespace vorel::service
