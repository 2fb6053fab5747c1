/*
 * Checks the length of a transmission cycle in seconds and whether it fits the repeat interval.
 * CycleSeconds adds the text, a 5 s allowance and, for each enabled identification, its own
 * duration plus 3 s. RepeatTimeExceeded sets that sum against the interval in minutes. The tests
 * start from the same 10 s text and vary what feeds the sum.
 */
#include "settings/Cycle.h"

#include <gtest/gtest.h>

namespace vorel::settings {
namespace {

// Text 1 "E E" in QRSS ratio 3 at 1 s dots: 10 s, so one cycle is 15 s.
KeyerSettings TenSecondText() {
  KeyerSettings s;
  s.SetText(1, "E E");
  return s;
}

TEST(CycleSeconds, TextPlusAllowancesPlusEnabledIdentifications) {
  KeyerSettings s = TenSecondText();
  EXPECT_EQ(CycleSeconds(s), 15);

  s.SetText(11, "TTTTT");  // 6 s at 6 WPM
  s.SetText(12, "TTTTTTTTTT");
  EXPECT_EQ(CycleSeconds(s), 15) << "disabled identifications take no time";
  s.StartId.Enabled = true;
  EXPECT_EQ(CycleSeconds(s), 15 + 6 + 3);
  s.StopId.Enabled = true;
  EXPECT_EQ(CycleSeconds(s), 15 + 6 + 3 + 12 + 3);
  // Twice the speed halves both identifications, 6 s to 3 and 12 s to 6, while the allowances
  // stay: 30 s instead of 39.
  s.StartId.Wpm = s.StopId.Wpm = 12;
  EXPECT_EQ(CycleSeconds(s), 15 + 3 + 3 + 6 + 3);
}

TEST(CycleSeconds, UsesTheSelectedTextInTheCurrentMode) {
  KeyerSettings s = TenSecondText();
  s.SetText(2, "T");
  s.SelectedText = 2;
  EXPECT_EQ(CycleSeconds(s), 6 + 5);
  s.ModeVariant = 2;
  EXPECT_EQ(CycleSeconds(s), 5 + 5);
  s.DfcwMode = true;
  s.ModeVariant = 1;
  s.KeyGapMs = 500;
  // The fraction is dropped: 2500 ms counts as 2 s.
  EXPECT_EQ(CycleSeconds(s), 2 + 5);  // 1000 + 500 + 1000 ms
}

TEST(RepeatTimeExceeded, Cases) {
  struct Case {
    const char* Name;
    std::uint8_t RepeatInterval;
    std::uint8_t RepeatCount;
    std::int32_t DotLengthMs;  // "E E" with 5 s of allowance: 10 D + 5 s
    bool Exceeded;
  };
  // At 5500 ms the text takes 55 s and the cycle 60 s, equal to a one-minute interval, which
  // already counts as exceeded; 5400 ms gives 59 s. A RepeatCount of 0 means endless.
  const Case cases[] = {
      {"non-stop never exceeds", 0, 5, 100'000, false},
      {"a single transmission never exceeds", 1, 1, 100'000, false},
      {"exactly the repeat time is refused", 1, 2, 5500, true},
      {"one second less fits", 1, 2, 5400, false},
      {"endless counts like many", 1, 0, 5500, true},
      {"longer repeat time", 2, 3, 11'500, true},
      {"longer repeat time fits", 2, 3, 11'400, false},
  };
  for (const Case& c : cases) {
    KeyerSettings s = TenSecondText();
    s.RepeatInterval = c.RepeatInterval;
    s.RepeatCount = c.RepeatCount;
    s.DotLengthMs = c.DotLengthMs;
    EXPECT_EQ(RepeatTimeExceeded(s), c.Exceeded) << c.Name << " (cycle " << CycleSeconds(s) << " s)";
  }
}

}  // namespace
}  // namespace vorel::settings
