#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::engine {

// The UTC offsets of a zone of the system's tzdata, read from its TZif file
// (RFC 8536): the listed transitions, then the POSIX TZ rule of its footer
// for the years after them. Read here rather than through TZ and
// localtime_r, so that a simulated clock in a zone changes nothing of the
// process's own local time, which other threads read.
class ZoneRules {
 public:
  // The zone's file under TZDIR (default /usr/share/zoneinfo); none when the
  // name is not a plain zone name or the file is missing or not TZif.
  static std::optional<ZoneRules> Load(const std::string& zone);
  static std::optional<ZoneRules> Parse(std::string_view tzif);

  // Seconds east of UTC at the instant utcSeconds (since 1970-01-01).
  std::int64_t OffsetAt(std::int64_t utcSeconds) const;

  // One end of daylight-saving time in a POSIX rule: a day of the year and
  // the local time of day it falls at.
  struct RuleDay {
    enum class Kind : std::uint8_t { Julian1, Julian0, MonthWeekDay } Form = Kind::MonthWeekDay;
    int Day = 0;    // Jn: 1..365 (no Feb 29); n: 0..365; M: the weekday 0 (Sunday) .. 6
    int Month = 0;  // M: 1..12
    int Week = 0;   // M: 1..5, 5 the last
    std::int64_t AtSeconds = 7200;
  };
  // The footer's rule: a standard offset, and daylight-saving time between two days.
  struct PosixRule {
    std::int64_t StdOffset = 0;  // seconds east of UTC
    std::optional<std::int64_t> DstOffset;
    RuleDay Start;
    RuleDay End;
  };
  static std::optional<PosixRule> ParsePosix(std::string_view rule);

 private:
  std::int64_t RuleOffsetAt(std::int64_t utcSeconds) const;

  std::vector<std::int64_t> FTransitions;  // UTC seconds, ascending
  std::vector<std::int64_t> FOffsets;      // after each transition
  std::int64_t FFirstOffset = 0;           // before the first
  std::optional<PosixRule> FRule;
};

}  // namespace vorel::engine
