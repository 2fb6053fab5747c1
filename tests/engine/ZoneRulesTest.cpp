// A zone's offsets as read from its TZif file, checked against the C
// library's own reading of the same file (TZ and localtime_r, in this test's
// process only), hour by hour over 1970 .. 2100: the years past the file's
// transitions come from its footer's rule.

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/SimClock.h"
#include "engine/ZoneRules.h"

namespace vorel::engine {
namespace {

// Points the C library at a zone for as long as the object lives, then restores what was there. TZ
// belongs to the whole process, so two of these must not overlap except strictly nested.
class LibraryZone {
 public:
  explicit LibraryZone(const std::string& zone) {
    // Copied into a string because setenv may invalidate the pointer from getenv. An empty
    // optional records that TZ was not set, and the destructor then removes it.
    if (const char* old = std::getenv("TZ")) FOld = old;
    ::setenv("TZ", zone.c_str(), 1);
    ::tzset();
  }
  // A copy would restore TZ a second time, possibly while another zone is in use.
  LibraryZone(const LibraryZone&) = delete;
  LibraryZone& operator=(const LibraryZone&) = delete;
  ~LibraryZone() {
    if (FOld) ::setenv("TZ", FOld->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  // Reads whichever zone the process has at the moment, so it is right only while a LibraryZone
  // lives. The result is in seconds, positive east of UTC.
  static long OffsetAt(std::int64_t t) {
    const time_t at = static_cast<time_t>(t);
    std::tm local{};
    ::localtime_r(&at, &local);
    return local.tm_gmtoff;
  }

 private:
  std::optional<std::string> FOld;
};

class ZoneRulesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ZoneRulesTest, EveryHourAsTheCLibraryReadsTheSameFile) {
  const std::string zone = GetParam();
  const std::optional<ZoneRules> rules = ZoneRules::Load(zone);
  ASSERT_TRUE(rules.has_value()) << zone;
  const LibraryZone library(zone);
  constexpr std::int64_t Hour = 3600;
  // Midnight at the beginning of 31 December 2100, the end of the range and not part of it.
  const std::int64_t until = *EpochDayOf(2100, 12, 31) * 86'400;
  int differences = 0;
  // Stops soon after five differences, since a wrong rule could otherwise report failures for over
  // a million hours. The three instants of an hour are still finished, so a few more than five can
  // appear.
  for (std::int64_t t = 0; t < until && differences < 5; t += Hour) {
    // Each hour and the seconds around it, where a change falls on the hour.
    for (const std::int64_t at : {t - 1, t, t + 1}) {
      const long expected = LibraryZone::OffsetAt(at);
      if (rules->OffsetAt(at) == expected) continue;
      ++differences;
      ADD_FAILURE() << zone << " at " << at << ": " << rules->OffsetAt(at) << " s, the C library " << expected;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneRulesTest,
                         ::testing::Values("UTC", "Europe/Brussels", "Europe/London", "Europe/Dublin",
                                           "America/New_York", "America/St_Johns", "America/Nuuk",
                                           "America/Santiago", "Australia/Sydney", "Australia/Lord_Howe",
                                           "Asia/Kolkata", "Pacific/Chatham", "Africa/Casablanca", "Asia/Tehran"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "Europe/Brussels" becomes "Europe_Brussels".
                           for (char& c : name)
                             if (c == '/') c = '_';
                           return name;
                         });

struct BadZoneCase {
  const char* Name;
  const char* Zone;
};

// A zone name becomes part of a file path, so names that are absolute, climb upwards or meet a
// folder must give no rules, and ZoneKnown must agree with Load on each.
TEST(ZoneRules, NamesThatAreNoZoneFileReadAsNone) {
  const BadZoneCase cases[] = {
      {"Empty", ""}, {"Absolute", "/etc/passwd"}, {"Upwards", "../../etc/passwd"},
      {"Missing", "Europe/Atlantis"}, {"AFolder", "Europe"},
  };
  for (const BadZoneCase& c : cases) {
    EXPECT_FALSE(ZoneRules::Load(c.Zone).has_value()) << c.Name;
    EXPECT_FALSE(ZoneKnown(c.Zone)) << c.Name;
  }
  // Parse is given the content of a file, not a name.
  EXPECT_FALSE(ZoneRules::Parse("not a zone file").has_value());
  EXPECT_FALSE(ZoneRules::Parse("TZif2").has_value()) << "a header cut short";
}

// Offsets are seconds east of UTC, the opposite sign to the rule's text: "EST5" is -18000.
// DstOffset is empty for a zone without summer time, which differs from an offset of 0. Rows that
// are not valid have their offsets ignored.
struct PosixCase {
  const char* Rule;
  bool Valid;
  std::int64_t StdOffset;
  std::optional<std::int64_t> DstOffset;
};

TEST(ZoneRules, PosixRulesOfFooters) {
  // Where the summer name has no offset, one hour is added: CET-1CEST gives 3600 and 7200. The IST
  // rule has its second offset below the first, so nothing may assume that summer time is ahead.
  const PosixCase cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", true, 3600, 7200},
      {"EST5EDT,M3.2.0,M11.1.0", true, -18000, -14400},
      {"<+0545>-5:45", true, 20700, std::nullopt},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", true, 3600, 0},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", true, -7200, -3600},
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", true, 37800, 39600},
      {"AB5", false, 0, std::nullopt},            // a name of two letters
      {"CET-1CEST,M13.5.0,M10.5.0", false, 0, std::nullopt},
      {"CET-1CEST,M3.5.0", false, 0, std::nullopt},  // no end
      {"CET", false, 0, std::nullopt},
  };
  for (const PosixCase& c : cases) {
    const std::optional<ZoneRules::PosixRule> rule = ZoneRules::ParsePosix(c.Rule);
    // Has to be an ASSERT: a missing rule in a valid row ends the test here.
    ASSERT_EQ(rule.has_value(), c.Valid) << c.Rule;
    if (!rule) continue;
    EXPECT_EQ(rule->StdOffset, c.StdOffset) << c.Rule;
    EXPECT_EQ(rule->DstOffset, c.DstOffset) << c.Rule;
  }
}

}  // namespace
}  // namespace vorel::engine
