#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorel::core {

// Milliseconds in a day: times of day run from 0 to DayMs - 1.
inline constexpr std::int32_t DayMs = 86'400'000;

// Without leading and trailing spaces (code 32 only; tabs stay).
std::string_view TrimSpaces(std::string_view text);
// Every character is 0 to 9; true for the empty text.
bool IsAllDigits(std::string_view text);
// The first character the text dialog refuses, or ' ' when all are accepted.
char FirstInvalidCwChar(std::string_view text);
// Six digits forming HHMMSS with HH <= 23, MM <= 59, SS <= 59.
bool IsValidStartTime(std::string_view text);
// "HH:MM:SS" (or "H:MM:SS") to seconds since midnight; nothing is validated.
std::int32_t TimeTextToSeconds(std::string_view text);
// "HH:MM:SS" of a time of day given as a fraction of a day (whole days dropped).
std::string FormatTimeOfDay(double dayFraction);
// "HH:MM:SS" of a time of day in whole ms since midnight: exact, no floating point.
std::string FormatTimeOfDayMs(std::int64_t msOfDay);
// Minutes, "'", two-digit seconds, '"': 125 gives 2'05".
std::string FormatDuration(std::int32_t seconds);

// An entry that is no integer, as the toolkit's conversion reports it: the
// message is "'<text>' is not a valid integer value" (no full stop).
struct ConvertError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Decimal text (optional sign) to a 32-bit signed integer; throws ConvertError.
std::int32_t StrToInt(std::string_view text);

}  // namespace vorel::core
