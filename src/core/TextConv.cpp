#include "core/TextConv.h"

#include <charconv>
#include <cmath>

namespace vorel::core {

namespace {

constexpr std::int64_t MsPerDay = DayMs;

// A character's digit value as the start-time reader takes it: its code
// minus the code of "0", unvalidated; a character beyond the text counts as 0.
int DigitAt(std::string_view text, std::size_t index) {
  if (index >= text.size()) return 0;
  return static_cast<unsigned char>(text[index]) - '0';
}

int PairAt(std::string_view text, std::size_t index) {
  return DigitAt(text, index) * 10 + DigitAt(text, index + 1);
}

// Appends 0 to 99 with a leading zero below 10.
void AppendTwoDigits(std::string& text, std::int64_t value) {
  text.push_back(static_cast<char>('0' + value / 10));
  text.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

char FirstInvalidCwChar(std::string_view text) {
  // The Morse table also has % and *, which the text dialog refuses.
  constexpr std::string_view accepted = "?/.@$ ";
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || accepted.find(c) != std::string_view::npos;
    if (!ok) return c;
  }
  return ' ';
}

bool IsValidStartTime(std::string_view text) {
  if (text.size() != 6 || !IsAllDigits(text)) return false;
  return PairAt(text, 0) <= 23 && PairAt(text, 2) <= 59 && PairAt(text, 4) <= 59;
}

std::int32_t TimeTextToSeconds(std::string_view text) {
  // A one-digit hour ("7:05:09") is read with a "0" in front: every later
  // character then stands one place further on.
  const std::size_t shift = text.size() < 8 ? 1 : 0;
  const auto pair = [text, shift](std::size_t index) {
    const int tens = index >= shift ? DigitAt(text, index - shift) : 0;
    return tens * 10 + DigitAt(text, index + 1 - shift);
  };
  return pair(0) * 3600 + pair(3) * 60 + pair(6);
}

std::string FormatTimeOfDay(double dayFraction) {
  if (!std::isfinite(dayFraction)) dayFraction = 0;
  // Going through whole ms keeps 07:05:09.000 from becoming 07:05:08 when
  // 86400 * t lands a hair below the whole second.
  const double fraction = dayFraction - std::floor(dayFraction);
  std::int64_t ms = std::llround(fraction * static_cast<double>(MsPerDay));
  if (ms >= MsPerDay) ms = MsPerDay - 1;  // less than half a ms before midnight
  return FormatTimeOfDayMs(ms);
}

std::string FormatTimeOfDayMs(std::int64_t msOfDay) {
  const std::int64_t ms = ((msOfDay % MsPerDay) + MsPerDay) % MsPerDay;
  const std::int64_t seconds = ms / 1000;
  // Built by appending: GCC 12 at -O3 warns (-Wrestrict) about the
  // temporaries of operator+ on std::string, wrongly.
  std::string text;
  text.reserve(8);
  AppendTwoDigits(text, seconds / 3600);
  text.push_back(':');
  AppendTwoDigits(text, seconds / 60 % 60);
  text.push_back(':');
  AppendTwoDigits(text, seconds % 60);
  return text;
}

std::string FormatDuration(std::int32_t seconds) {
  // 64 bits: minutes beyond 16 bits (65536 min, some 45 days) stay true, and
  // the magnitude of the most negative value fits.
  const std::int64_t value = seconds;
  const std::int64_t magnitude = value < 0 ? -value : value;
  const std::int64_t rest = magnitude % 60;
  std::string text;  // appended, not added up, for the reason in FormatTimeOfDayMs
  if (value < 0) text.push_back('-');
  text.append(std::to_string(magnitude / 60));
  text.push_back('\'');
  AppendTwoDigits(text, rest);
  text.push_back('"');
  return text;
}

std::int32_t StrToInt(std::string_view text) {
  // from_chars takes a leading "-" but not "+"; "+-1" stays invalid.
  const bool plus = !text.empty() && text.front() == '+';
  const std::string_view number = plus ? text.substr(1) : text;
  std::int32_t value = 0;
  const char* end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, value);
  const bool valid = !number.empty() && error == std::errc{} && stop == end && !(plus && number.front() == '-');
  if (!valid) throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

}  // namespace vorel::core
