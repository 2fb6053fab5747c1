/*
 * Answers how many seconds local time is ahead of UTC at a given instant, from a compiled time
 * zone file. Load finds and reads the file and Parse decodes it into two parallel lists,
 * transition times and the offset each one starts, plus an optional rule from the footer that
 * ParsePosix reads. OffsetAt then searches the lists, or works out the rule for the year in
 * question once the last transition has passed. Malformed input gives an empty result at whichever
 * stage notices it, not a partly filled set of rules.
 */
#include "engine/ZoneRules.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/SimClock.h"

namespace vorel::engine {

namespace {

constexpr std::int64_t DaySeconds = 86'400;

// Big-endian signed integers of a TZif file.
std::int64_t Read(std::string_view data, std::size_t at, std::size_t bytes) {
  // Collected unsigned, then sign-extended when shorter than 8 bytes: FF FF F1 F0 has its top bit
  // set, so the upper half is filled with ones and the result is -3600. With 8 bytes the sign is
  // already in place, and shifting by 64 would be undefined.
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
  if (bytes < 8 && (value >> (bytes * 8 - 1)) != 0) value |= ~std::uint64_t{0} << (bytes * 8);
  return static_cast<std::int64_t>(value);
}

struct Counts {
  std::size_t IsUt = 0, IsStd = 0, Leap = 0, Time = 0, Type = 0, Char = 0;
  // Size of the block after a header: the times, one type index byte per time, 6 bytes per type,
  // the name characters, the leap records and the two sets of flags. Only the times and the leap
  // records grow with timeBytes.
  std::size_t DataBytes(std::size_t timeBytes) const {
    return Time * timeBytes + Time + Type * 6 + Char + Leap * (timeBytes + 4) + IsStd + IsUt;
  }
};

std::optional<Counts> Header(std::string_view data, std::size_t at) {
  if (data.size() < at + 44 || data.substr(at, 4) != "TZif") return std::nullopt;
  Counts c;
  std::size_t* fields[] = {&c.IsUt, &c.IsStd, &c.Leap, &c.Time, &c.Type, &c.Char};
  for (std::size_t i = 0; i < 6; ++i) {
    const std::int64_t n = Read(data, at + 20 + 4 * i, 4);
    if (n < 0) return std::nullopt;
    *fields[i] = static_cast<std::size_t>(n);
  }
  // At least one type is required because Parse reads type 0 for the first offset. The size is
  // checked for 4-byte times only, so a caller with 8-byte times must check again.
  if (c.Type == 0 || data.size() < at + 44 + c.DataBytes(4)) return std::nullopt;
  return c;
}

// A reader over a POSIX TZ string.
class PosixReader {
 public:
  explicit PosixReader(std::string_view text) : FText(text) {}
  bool AtEnd() const { return FAt == FText.size(); }
  bool Next(char c) const { return FAt < FText.size() && FText[FAt] == c; }
  bool Take(char c) {
    if (FAt >= FText.size() || FText[FAt] != c) return false;
    ++FAt;
    return true;
  }
  // A name in angle brackets may hold digits and signs, as in "<+03>-3"; a bare one is letters
  // only, at least three, and ends where the offset begins.
  bool Name() {
    if (Take('<')) {
      while (FAt < FText.size() && FText[FAt] != '>') ++FAt;
      return Take('>');
    }
    const std::size_t from = FAt;
    while (FAt < FText.size() && std::isalpha(static_cast<unsigned char>(FText[FAt])) != 0) ++FAt;
    return FAt - from >= 3;
  }
  std::optional<int> Number(int most) {
    const std::size_t from = FAt;
    int value = 0;
    // Stops as soon as the value passes the limit, so a long run of digits can't overflow the int.
    while (FAt < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FAt])) != 0 && value <= most) {
      value = value * 10 + (FText[FAt++] - '0');
    }
    if (FAt == from || value > most) return std::nullopt;
    return value;
  }
  // [+-]hh[:mm[:ss]], hours up to 167 (the extension of TZif version 3).
  std::optional<std::int64_t> Time() {
    // The sign covers the whole time, so it is applied at the end: "-3:30" is -(10800 + 1800) =
    // -12600.
    const bool negative = Take('-');
    if (!negative) Take('+');
    const std::optional<int> hours = Number(167);
    if (!hours) return std::nullopt;
    std::int64_t seconds = *hours * 3600;
    for (const int scale : {60, 1}) {
      if (!Take(':')) break;
      const std::optional<int> part = Number(59);
      if (!part) return std::nullopt;
      seconds += *part * scale;
    }
    return negative ? -seconds : seconds;
  }
  std::optional<ZoneRules::RuleDay> Day() {
    ZoneRules::RuleDay day;
    if (Take('M')) {
      const auto month = Number(12);
      const auto week = Take('.') ? Number(5) : std::nullopt;
      const auto weekday = Take('.') ? Number(6) : std::nullopt;
      if (!month || !week || !weekday || *month < 1 || *week < 1) return std::nullopt;
      day = {ZoneRules::RuleDay::Kind::MonthWeekDay, *weekday, *month, *week};
    } else {
      const bool julian1 = Take('J');
      const auto n = Number(365);
      if (!n || (julian1 && *n < 1)) return std::nullopt;
      day.Form = julian1 ? ZoneRules::RuleDay::Kind::Julian1 : ZoneRules::RuleDay::Kind::Julian0;
      day.Day = *n;
    }
    if (Take('/')) {
      const auto at = Time();
      if (!at) return std::nullopt;
      day.AtSeconds = *at;
    }
    return day;
  }

 private:
  std::string_view FText;
  std::size_t FAt = 0;
};

bool Leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days since 1970-01-01 of 1 January of a year.
std::int64_t NewYear(std::int64_t year) { return *EpochDayOf(static_cast<int>(year), 1, 1); }

std::int64_t YearOfDay(std::int64_t day) {
  // Dividing by 366 gives a first guess that the loops correct by whole years. Day 365 starts at
  // 1970 and moves up to 1971; day -1 also starts at 1970 and moves down to 1969.
  std::int64_t year = 1970 + day / 366;
  while (NewYear(year + 1) <= day) ++year;
  while (NewYear(year) > day) --year;
  return year;
}

// The day (since 1970-01-01) a rule's day falls on in a year.
std::int64_t DayIn(const ZoneRules::RuleDay& d, std::int64_t year) {
  const std::int64_t first = NewYear(year);
  switch (d.Form) {
    case ZoneRules::RuleDay::Kind::Julian1:
      // February 29 is never counted: day 60 is always March 1.
      return first + d.Day - 1 + (Leap(year) && d.Day >= 60 ? 1 : 0);
    case ZoneRules::RuleDay::Kind::Julian0: return first + d.Day;
    case ZoneRules::RuleDay::Kind::MonthWeekDay: {
      const std::int64_t monthStart = *EpochDayOf(static_cast<int>(year), d.Month, 1);
      const std::int64_t nextMonth =
          d.Month == 12 ? NewYear(year + 1) : *EpochDayOf(static_cast<int>(year), d.Month + 1, 1);
      // 1970-01-01 was a Thursday (4).
      const std::int64_t weekday = ((monthStart + 4) % 7 + 7) % 7;
      // Goes to the first such weekday of the month, then on by whole weeks; week 5 means the last
      // one, so a day past the month's end steps back. The last Sunday of March 2023: the 1st is a
      // Wednesday (3), so the first Sunday is the 5th, four weeks on is April 2, and one step back
      // gives March 26.
      std::int64_t day = monthStart + (d.Day - weekday + 7) % 7 + 7 * (d.Week - 1);
      while (day >= nextMonth) day -= 7;
      return day;
    }
  }
  return first;
}

}  // namespace

std::optional<ZoneRules> ZoneRules::Load(const std::string& zone) {
  // An absolute name would replace base in the path join below, and ".." would lead out of it.
  if (zone.empty() || zone.front() == '/' || zone.find("..") != std::string::npos) return std::nullopt;
  const char* dir = std::getenv("TZDIR");
  const std::filesystem::path base = dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
  std::error_code error;
  const std::filesystem::path file = base / zone;
  // Zone files are a few kB; anything much larger is not one.
  if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > 1'000'000) {
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return std::nullopt;
  return Parse(data);
}

std::optional<ZoneRules> ZoneRules::Parse(std::string_view data) {
  std::optional<Counts> counts = Header(data, 0);
  if (!counts) return std::nullopt;
  std::size_t at = 44;
  std::size_t timeBytes = 4;
  // Version 2 and later repeat the data with 64-bit times, then the footer.
  if (data[4] >= '2') {
    // Steps over the whole 32-bit block, whose size comes from the first header; the second header
    // brings its own counts.
    at += counts->DataBytes(4);
    counts = Header(data, at);
    if (!counts) return std::nullopt;
    at += 44;
    timeBytes = 8;
    if (data.size() < at + counts->DataBytes(8)) return std::nullopt;
  }
  const Counts& c = *counts;
  ZoneRules rules;
  // The types follow the times and their index bytes; each 6-byte entry begins with its 4-byte
  // offset.
  const std::size_t types = at + c.Time * timeBytes + c.Time;
  const auto offsetOf = [&](std::size_t type) { return Read(data, types + type * 6, 4); };
  for (std::size_t i = 0; i < c.Time; ++i) {
    const auto type = static_cast<std::size_t>(static_cast<unsigned char>(data[at + c.Time * timeBytes + i]));
    // An index past the last type would make offsetOf read bytes that belong to something else.
    if (type >= c.Type) return std::nullopt;
    rules.FTransitions.push_back(Read(data, at + i * timeBytes, timeBytes));
    rules.FOffsets.push_back(offsetOf(type));
  }
  rules.FFirstOffset = offsetOf(0);
  if (timeBytes == 8) {
    const std::size_t footer = at + c.DataBytes(8);
    if (data.size() > footer + 1 && data[footer] == '\n') {
      const std::size_t end = data.find('\n', footer + 1);
      if (end == std::string_view::npos) return std::nullopt;
      // An empty footer: nothing is known after the last transition, which then holds.
      if (end > footer + 1) {
        rules.FRule = ParsePosix(data.substr(footer + 1, end - footer - 1));
        if (!rules.FRule) return std::nullopt;
      }
    }
  }
  return rules;
}

// For "CET-1CEST,M3.5.0,M10.5.0/3" the -1 becomes a StdOffset of 3600; no offset follows the
// second name, so DstOffset is an hour more, 7200. Text left over after the end day rejects the
// whole rule.
std::optional<ZoneRules::PosixRule> ZoneRules::ParsePosix(std::string_view text) {
  PosixReader in(text);
  PosixRule rule;
  if (!in.Name()) return std::nullopt;
  const std::optional<std::int64_t> std = in.Time();
  if (!std) return std::nullopt;
  // POSIX counts west of UTC as positive.
  rule.StdOffset = -*std;
  if (in.AtEnd()) return rule;
  if (!in.Name()) return std::nullopt;
  rule.DstOffset = rule.StdOffset + 3600;
  if (!in.AtEnd() && !in.Next(',')) {
    const std::optional<std::int64_t> dst = in.Time();
    if (!dst) return std::nullopt;
    rule.DstOffset = -*dst;
  }
  // Without days, the rule of the United States before 2007 is POSIX's default.
  if (!in.Take(',')) {
    if (!in.AtEnd()) return std::nullopt;
    rule.Start = {RuleDay::Kind::MonthWeekDay, 0, 4, 1};
    rule.End = {RuleDay::Kind::MonthWeekDay, 0, 10, 5};
    return rule;
  }
  const std::optional<RuleDay> start = in.Day();
  const std::optional<RuleDay> end = in.Take(',') ? in.Day() : std::nullopt;
  if (!start || !end || !in.AtEnd()) return std::nullopt;
  rule.Start = *start;
  rule.End = *end;
  return rule;
}

std::int64_t ZoneRules::OffsetAt(std::int64_t t) const {
  // Before the first transition the first type holds; after the last, the footer's rule.
  if (FTransitions.empty()) return FRule ? RuleOffsetAt(t) : FFirstOffset;
  if (t < FTransitions.front()) return FFirstOffset;
  if (t >= FTransitions.back() && FRule) return RuleOffsetAt(t);
  // The search keeps FTransitions[lo] <= t, with t before FTransitions[hi] or hi at the end, and
  // so relies on ascending times. The test against the first transition makes lo = 0 valid from
  // the start, and a t equal to a transition already gets the new offset.
  std::size_t lo = 0;
  std::size_t hi = FTransitions.size();
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (FTransitions[mid] <= t ? lo : hi) = mid;
  }
  return FOffsets[lo];
}

std::int64_t ZoneRules::RuleOffsetAt(std::int64_t t) const {
  const PosixRule& r = *FRule;
  if (!r.DstOffset) return r.StdOffset;
  // The year as the standard time reads it; each end is given in the local
  // time in force before it.
  const std::int64_t local = t + r.StdOffset;
  // Division truncates toward zero, so a negative remainder takes one day off: local -1 is day -1,
  // in 1969, not day 0.
  const std::int64_t year = YearOfDay(local / DaySeconds - (local % DaySeconds < 0 ? 1 : 0));
  const std::int64_t start = DayIn(r.Start, year) * DaySeconds + r.Start.AtSeconds - r.StdOffset;
  // Daylight saving is still in force when it ends, hence DstOffset here: an end at 03:00 with an
  // offset of 7200 is 01:00 UTC.
  const std::int64_t end = DayIn(r.End, year) * DaySeconds + r.End.AtSeconds - *r.DstOffset;
  // Northern zones: daylight saving between start and end; southern ones: outside it.
  const bool dst = start < end ? (t >= start && t < end) : !(t >= end && t < start);
  return dst ? *r.DstOffset : r.StdOffset;
}

}  // namespace vorel::engine
