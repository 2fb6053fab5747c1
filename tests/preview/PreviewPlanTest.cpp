#include "preview/PreviewPlan.h"

#include <gtest/gtest.h>

namespace vorel::preview {
namespace {

struct AudioCase {
  const char* Name;
  std::vector<std::pair<const char*, const char*>> Audio;  // [audio] keys of vorel.ini
  bool Dfcw;
  PreviewMode Mode;
  std::int32_t RampMs;
  double ShiftHz;
};

TEST(OptionsFor, TakeTheAudioSettingsWhenSetAndSound) {
  const AudioCase cases[] = {
      {"Nothing set", {}, false, PreviewMode::Qrss, 20, 5},
      {"Nothing set, DFCW", {}, true, PreviewMode::Dfcw, 20, 5},
      {"Ramp and shift", {{"ramp_ms", "8"}, {"shift_hz", "2.5"}}, true, PreviewMode::Dfcw, 8, 2.5},
      {"FSKCW chosen in vorel.ini", {{"fskcw", "1"}, {"shift_hz", "1"}}, false, PreviewMode::Fskcw, 20, 1},
      {"DFCW settings win over FSKCW", {{"fskcw", "yes"}}, true, PreviewMode::Dfcw, 20, 5},
      {"FSKCW not chosen", {{"fskcw", "0"}}, false, PreviewMode::Qrss, 20, 5},
      {"No ramp at all", {{"ramp_ms", "0"}}, false, PreviewMode::Qrss, 0, 5},
      // A shift below the tone, or none, is drawn as it is; a ramp that cannot sound is refused
      // before drawing (AudioRefusal) and shows here as the default.
      {"A shift below, an unreadable ramp", {{"ramp_ms", "soft"}, {"shift_hz", "-3"}}, true, PreviewMode::Dfcw, 20, -3},
      {"No shift, a ramp beyond 500 ms", {{"ramp_ms", "20000"}, {"shift_hz", "0"}}, false, PreviewMode::Qrss, 20, 0},
      {"A ramp of half the dots", {{"ramp_ms", "500"}}, false, PreviewMode::Qrss, 500, 5},
  };
  for (const AudioCase& c : cases) {
    SCOPED_TRACE(c.Name);
    settings::SideConfig side;
    for (const auto& [key, value] : c.Audio) side.SetValue(std::string_view(key) == "fskcw" ? "mode" : "audio", key, value);
    settings::KeyerSettings s;
    s.DfcwMode = c.Dfcw;
    EXPECT_EQ(ModeFor(s, side), c.Mode);
    const PreviewOptions o = OptionsFor(s, side, 10, std::nullopt);
    EXPECT_EQ(o.RampMs, c.RampMs);
    EXPECT_EQ(o.ShiftHz, c.ShiftHz);
    EXPECT_EQ(o.FrameMinutes, 10);
  }
}

// 200 ms dots: a 500 ms ramp is drawn, and sent, as 100 ms, and the warnings say so.
TEST(OptionsFor, TheRampAsTheDotsAllowIt) {
  settings::SideConfig side;
  side.SetValue("audio", "ramp_ms", "500");
  settings::KeyerSettings s;
  s.DotLengthMs = 200;
  const PreviewOptions o = OptionsFor(s, side, 10, std::nullopt);
  EXPECT_EQ(o.RampMs, 100);
  ASSERT_FALSE(o.Warnings.empty());
  EXPECT_EQ(o.Warnings.back(), "[audio] ramp_ms=500 is limited to 100 ms: half of the text's dots (200 ms)");
}

TEST(OptionsFor, TitleAndWarningsOfTheSettings) {
  settings::KeyerSettings s;
  s.SetText(2, "DF0VOR");
  s.SelectedText = 2;
  s.DotLengthMs = 187'500;
  const PreviewOptions o = OptionsFor(s, settings::SideConfig{}, 10, 12 * 3600);
  EXPECT_EQ(o.Title, "QRSS, 187.5 s dots, text 2 \"DF0VOR\", 10-minute frames");
  ASSERT_FALSE(o.Warnings.empty());
  // rfind from position 0 matches only at the start, so the duration that follows is left open.
  EXPECT_EQ(o.Warnings.front().rfind("the text takes ", 0), 0u);
  // The mode comes from the argument: FskcwMode is not set in s.
  EXPECT_EQ(TitleFor(s, PreviewMode::Fskcw, 5), "FSKCW, 187.5 s dots, text 2 \"DF0VOR\", 5-minute frames");
}

// The run is made on a copy: the caller's settings stay as they were.
TEST(SimulateTraces, LeavesTheSettingsAlone) {
  settings::KeyerSettings s;
  s.SetText(1, "E");
  s.StartTime = "120500";
  const settings::KeyerSettings before = s;
  const Traces t = SimulateTraces(s, 12 * 3'600'000, false, 3'600'000, PreviewMode::Qrss);
  ASSERT_EQ(t.Tone.size(), 1u);
  EXPECT_GT(t.Tone[0].StartMs, (12 * 60 + 5) * 60'000) << "after the start time";
  EXPECT_EQ(s.StartTime, before.StartTime);
  EXPECT_EQ(s.Texts, before.Texts);
}

}  // namespace
}  // namespace vorel::preview
