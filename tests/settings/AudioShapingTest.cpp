// The ramp and the glide against the elements they shape.

#include "settings/AudioShaping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorel::settings {
namespace {

// One row: the keyer settings, the ramp and glide asked for, and the shortest lengths ShapingFor
// should find. A length of 0 means that nothing of that kind occurs, so there is nothing to limit.
struct Case {
  const char* Name;
  bool Dfcw;
  bool Fskcw;
  std::int32_t DotMs;
  std::int32_t GapMs;
  std::uint8_t StartIdWpm;  // 0: no start identification
  std::int32_t RampMs;
  std::int32_t GlideMs;
  double KeyedMs;    // the shortest key-down or key-up, worked out by hand
  double SteppedMs;  // the shortest stretch on one frequency under the carrier
};

// A Morse dot lasts 1200 / WPM milliseconds, which gives 80 ms at 15 WPM, 100 at 12 and 200 at 6.
// At 15 WPM the ramp of 200 is therefore cut to 40, although the 3000 ms dots would allow it.
const Case Cases[] = {
    {"QrssSlowDotsKeepTheRamp", false, false, 3000, 0, 0, 500, 100, 3000, 0},
    {"QrssFastDotsHalveTheRamp", false, false, 80, 0, 0, 200, 100, 80, 0},
    {"IdentificationAt15WpmIsTheShortest", false, false, 3000, 0, 15, 200, 100, 80, 0},
    {"IdentificationAt6Wpm", false, false, 3000, 0, 6, 500, 100, 200, 0},
    {"DfcwGapIsTheShortest", true, false, 3000, 300, 0, 500, 100, 300, 0},
    {"DfcwWithoutGapGlides", true, false, 1000, 0, 0, 20, 500, 500, 1000},  // char space ModeVariant 0: d/2
    {"FskcwGlideAgainstFastDots", false, true, 120, 0, 0, 20, 500, 0, 120},
    {"FskcwRampAgainstTheIdentification", false, true, 3000, 0, 12, 500, 100, 100, 3000},
};

class Shaping : public testing::TestWithParam<Case> {};

KeyerSettings SettingsOf(const Case& c) {
  KeyerSettings s;
  s.DfcwMode = c.Dfcw;
  s.FskcwMode = c.Fskcw;
  s.DotLengthMs = c.DotMs;
  s.KeyGapMs = c.GapMs;
  // Variant 0 is set only for DFCW without a gap, where the space between characters, half a dot,
  // becomes the shortest key-up: 500 ms for dots of 1000.
  s.ModeVariant = c.Dfcw && c.GapMs == 0 ? 0 : 3;
  s.StartId.Enabled = c.StartIdWpm != 0;
  // With no identification the Enabled flag is what counts; the 6 merely keeps a speed of 0 out of
  // the settings.
  s.StartId.Wpm = c.StartIdWpm == 0 ? 6 : c.StartIdWpm;
  return s;
}

TEST_P(Shaping, NeverLongerThanHalfTheShortestElementItShapes) {
  const Case& c = GetParam();
  const AudioConfig audio{.RampMs = c.RampMs, .GlideMs = c.GlideMs};
  const AudioShaping shaping = ShapingFor(audio, SettingsOf(c));
  EXPECT_DOUBLE_EQ(shaping.KeyedMs, c.KeyedMs);
  EXPECT_DOUBLE_EQ(shaping.SteppedMs, c.SteppedMs);
  // Works out the limit independently of ShapingFor: half the shortest length, rounded down, or no
  // limit when the length is 0. A ramp of 200 against 80 ms gives 40.
  const auto expect = [](std::int32_t wanted, double shortest) {
    return shortest > 0 ? std::min<std::int32_t>(wanted, static_cast<std::int32_t>(std::floor(shortest / 2))) : wanted;
  };
  EXPECT_EQ(shaping.RampMs, expect(c.RampMs, c.KeyedMs));
  EXPECT_EQ(shaping.GlideMs, expect(c.GlideMs, c.SteppedMs));
  // Limited means really lowered. In DfcwWithoutGapGlides the glide of 500 equals half of 1000, so
  // it stays and its flag is false.
  EXPECT_EQ(shaping.RampLimited, shaping.RampMs < c.RampMs);
  EXPECT_EQ(shaping.GlideLimited, shaping.GlideMs < c.GlideMs);

  // What is limited says so, with the value asked and the value taken.
  const std::vector<std::string> notices = ShapingNotices(audio, shaping);
  // The ramp's notice comes before the glide's. With both present they are front and back; with
  // one alone, front and back are the same entry.
  EXPECT_EQ(notices.size(), (shaping.RampLimited ? 1u : 0u) + (shaping.GlideLimited ? 1u : 0u));
  if (shaping.RampLimited) {
    ASSERT_FALSE(notices.empty());
    EXPECT_TRUE(notices.front().starts_with("[audio] ramp_ms=" + std::to_string(c.RampMs) + " is limited to " +
                                            std::to_string(shaping.RampMs) + " ms"))
        << notices.front();
  }
  if (shaping.GlideLimited) {
    ASSERT_FALSE(notices.empty());
    EXPECT_TRUE(notices.back().starts_with("[audio] glide_ms=")) << notices.back();
  }
}

// The prefix puts the rows in the suite Elements/Shaping, apart from the plain TEST below, which
// has a different fixture class. GoogleTest needs the row names to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Elements, Shaping, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

TEST(Shaping, TheNoticeNamesTheShortestElement) {
  KeyerSettings s;
  s.DotLengthMs = 3000;
  s.StopId.Enabled = true;
  s.StopId.Wpm = 15;
  const AudioConfig audio{.RampMs = 200};
  const auto notices = ShapingNotices(audio, ShapingFor(audio, s));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices.front(), "[audio] ramp_ms=200 is limited to 40 ms: half of the stop identification's dots at 15 WPM (80 ms)");
}

}  // namespace
}  // namespace vorel::settings
