// Several transmissions in one file, each in its own mode, and a part of
// such a file: what render writes of a timetable's cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "hw/audio/SignalAnalysis.h"
#include "hw/audio/WavRenderer.h"
#include "support/TempDir.h"

namespace vorel::hw::audio {
namespace {

using testing_support::ReadSound;
using testing_support::Sound;
using testing_support::ZeroCrossingHz;

constexpr std::int64_t Rate = 48'000;
constexpr std::int64_t PerMs = Rate / 1000;

// A QRSS burst with the PTT line on (the transmitter's line: no shift), then
// a DFCW burst with it on (the dash, shifted); 3 s in all.
std::vector<ShapedChanges> TwoModes() {
  return {
      {.Shape = {SignalMode::Qrss, 20, 0, {}},
       .Changes = {{100 * PerMs, false, true}, {200 * PerMs, true, true}, {1200 * PerMs, false, false}}},
      {.Shape = {SignalMode::Dfcw, 10, 0, {}},
       .Changes = {{1500 * PerMs, false, true}, {1600 * PerMs, true, true}, {2600 * PerMs, false, false}}}};
}

SignalSettings Settings() {
  return {.SampleRate = static_cast<std::int32_t>(Rate), .ToneHz = 1500, .ShiftHz = 5, .RampMs = 20};
}

TEST(ShapedRender, EachTransmissionSoundsInItsOwnMode) {
  testing_support::TempDir dir;
  ASSERT_EQ(RenderWav(dir / "two.wav", Settings(), TwoModes(), 0, 3 * Rate), "");
  const Sound sound = ReadSound(dir / "two.wav");
  ASSERT_EQ(std::ssize(sound.Samples), 3 * Rate);
  const auto qrss = ZeroCrossingHz(sound, 300 * PerMs, 1100 * PerMs);
  const auto dfcw = ZeroCrossingHz(sound, 1700 * PerMs, 2500 * PerMs);
  ASSERT_TRUE(qrss && dfcw);
  EXPECT_NEAR(*qrss, 1500.0, 0.01);
  EXPECT_NEAR(*dfcw, 1505.0, 0.01);
}

// From any sample, across the generator's blocks of a second and within one,
// a part is the same samples as the whole file holds there.
TEST(ShapedRender, APartIsTheWholesSamplesFromItsFirst) {
  testing_support::TempDir dir;
  ASSERT_EQ(RenderWav(dir / "whole.wav", Settings(), TwoModes(), 0, 3 * Rate), "");
  const Sound whole = ReadSound(dir / "whole.wav");
  for (const std::int64_t first : {std::int64_t{1}, 150 * PerMs + 7, Rate, Rate + 1, 2 * Rate - 1}) {
    ASSERT_EQ(RenderWav(dir / "part.wav", Settings(), TwoModes(), first, 3 * Rate), "");
    const Sound part = ReadSound(dir / "part.wav");
    ASSERT_EQ(std::ssize(part.Samples), 3 * Rate - first) << first;
    EXPECT_TRUE(std::equal(part.Samples.begin(), part.Samples.end(), whole.Samples.begin() + first)) << first;
  }
}

}  // namespace
}  // namespace vorel::hw::audio
