// The signal as a WAV file shows it: frequencies, edges, ramps, phase and silence.

#include "hw/audio/ToneGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "hw/audio/SignalAnalysis.h"
#include "hw/audio/WavRenderer.h"
#include "support/TempDir.h"

namespace vorel::hw::audio {
namespace {

using testing_support::FitSine;
using testing_support::PhaseDifference;
using testing_support::ReadSound;
using testing_support::Sound;
using testing_support::ZeroCrossingHz;

constexpr std::int64_t Rate = 48'000;
// A whole 48 samples to the millisecond, so a table time falls exactly on a sample: 1100 ms is
// sample 52,800.
constexpr std::int64_t PerMs = Rate / 1000;

// The state of both lines from this instant on, not a difference from the step before. Steps on
// the same millisecond are handed on in table order.
struct Step {
  std::int64_t Ms;
  bool Key;
  bool Ptt;
};
// A stretch of steady carrier (edges at its ends) and the frequency it must have.
struct Segment {
  std::int64_t FromMs;
  std::int64_t ToMs;
  double Hz;
};
// One row: the line changes to play and, written out by hand beside them, the signal they must
// give. Bursts and Tones run in time order; each burst must start where some tone starts and end
// where some tone ends, since the edge test finds its frequency by those times.
struct Case {
  const char* Name;
  SignalMode Mode;
  double ToneHz;
  double ShiftHz;
  double RampMs;
  double Level;
  std::vector<Step> Steps;
  // The tests take frequencies from Tones, so Hz may stay 0 here.
  std::vector<Segment> Bursts;  // from key on to key off; the key is up everywhere else
  std::vector<Segment> Tones;   // the frequency of each stretch of the bursts
  std::int64_t TotalMs;
};

// A new row needs its first rise to start no earlier than sample 0, which means a first key-on at
// least half a ramp in. Beside each burst edge it needs 4000 samples of steady carrier on one
// frequency for the sine fit, and 2000 on either side of a frequency step.
const Case Cases[] = {
    {"QrssPttChangesNothing", SignalMode::Qrss, 1500.00, 5.0, 20, 0.5,
     {{50, false, true}, {100, true, true}, {1100, false, true}, {1600, true, false}, {2100, false, false}},
     {{100, 1100, 1500.00}, {1600, 2100, 1500.00}},
     {{100, 1100, 1500.00}, {1600, 2100, 1500.00}},
     2500},
    {"QrssHundredthsOfAHertzNoRamp", SignalMode::Qrss, 1500.37, 0.0, 0, 1.0,
     {{200, true, false}, {1200, false, false}, {1700, true, false}, {2700, false, false}},
     {{200, 1200, 1500.37}, {1700, 2700, 1500.37}},
     {{200, 1200, 1500.37}, {1700, 2700, 1500.37}},
     3000},
    {"QrssLongRampLowTone", SignalMode::Qrss, 800.01, 0.0, 500, 0.25,
     {{1000, true, false}, {3000, false, false}, {4000, true, false}, {6000, false, false}},
     {{1000, 3000, 800.01}, {4000, 6000, 800.01}},
     {{1000, 3000, 800.01}, {4000, 6000, 800.01}},
     6300},
    {"DfcwDotGapDashDotGapOmitted", SignalMode::Dfcw, 1500.00, 5.0, 20, 0.5,
     {{100, true, false}, {1100, false, false}, {1100, false, true}, {1300, true, true}, {2300, true, false},
      {3300, false, false}},
     {{100, 1100, 0}, {1300, 3300, 0}},
     {{100, 1100, 1500.00}, {1300, 2300, 1505.00}, {2300, 3300, 1500.00}},
     3500},
    {"DfcwNegativeShiftHundredths", SignalMode::Dfcw, 1000.50, -3.25, 10, 0.7,
     {{0, false, true}, {100, true, true}, {1100, true, false}, {2100, false, false}, {2100, false, true},
      {2600, true, true}, {3600, false, true}},
     {{100, 2100, 0}, {2600, 3600, 0}},
     {{100, 1100, 997.25}, {1100, 2100, 1000.50}, {2600, 3600, 997.25}},
     3700},
    {"FskcwMarkAndSpaceUnderOneCarrier", SignalMode::Fskcw, 1500.00, 5.0, 20, 0.5,
     {{100, true, false}, {1100, true, true}, {1600, true, false}, {2600, true, true}, {3100, true, false},
      {4100, false, false}},
     {{100, 4100, 0}},
     {{100, 1100, 1500.00}, {1100, 1600, 1505.00}, {1600, 2600, 1500.00}, {2600, 3100, 1505.00},
      {3100, 4100, 1500.00}},
     4200},
    {"FskcwSpaceBelowTheMark", SignalMode::Fskcw, 600.00, -10.0, 40, 0.5,
     {{300, true, false}, {1300, true, true}, {2300, true, false}, {3300, false, false}},
     {{300, 3300, 0}},
     {{300, 1300, 600.00}, {1300, 2300, 590.00}, {2300, 3300, 600.00}},
     3400},
};

// GoogleTest finds this overload by argument-dependent lookup and shows a failing case by its name
// instead of a dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

// GlideMs is left at its default; the rest comes from the row.
SignalSettings SettingsOf(const Case& c) {
  return {.SampleRate = Rate, .ToneHz = c.ToneHz, .ShiftHz = c.ShiftHz, .RampMs = c.RampMs, .Level = c.Level,
          .Mode = c.Mode};
}

// The ramp's length as the generator must choose it: ramp_ms, or one period of
// the lowest tone of either mode when that is longer, made even.
std::int64_t ExpectedRamp(const Case& c) {
  // The shift counts for QRSS too, although its tone never moves. At 600 Hz with a shift of -10
  // the lowest tone is 590 Hz, whose period rounds up to 82 samples; 40 ms is 1920 samples and
  // wins. With a ramp of 0 ms at 1500.37 Hz the period decides: 32 samples.
  const double lowest = std::min(c.ToneHz, c.ToneHz + c.ShiftHz);
  auto r = static_cast<std::int64_t>(std::max(std::ceil(Rate / lowest), std::round(c.RampMs * PerMs)));
  // An even length has a whole half, so the ramp can be centred on its edge; 49 would become 50.
  return r + r % 2;
}

// The half sample makes the curve symmetric about the middle of the ramp: with a length of 32,
// samples 15 and 16 add up to 1. The clamp holds 0 before the ramp and 1 after it.
double RaisedCosineRise(double k, double length) {
  return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp((k + 0.5) / length, 0.0, 1.0));
}

// Renders the row to a WAV file anew for each test and reads it back, so the measurements include
// what writing the file does to the samples.
class RenderedSignal : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    std::vector<LineChange> changes;
    for (const Step& s : c.Steps) changes.push_back({s.Ms * PerMs, s.Key, s.Ptt});
    const std::string error = RenderWav(FDir / "signal.wav", SettingsOf(c), changes, c.TotalMs * PerMs);
    // A fatal failure here keeps the test body from running on an empty sound.
    ASSERT_EQ(error, "");
    FSound = ReadSound(FDir / "signal.wav");
    FRamp = ExpectedRamp(c);
  }
  // No range check: n must lie within the file.
  double At(std::int64_t n) const { return FSound.Samples[static_cast<std::size_t>(n)]; }

  testing_support::TempDir FDir;
  Sound FSound;
  // In samples, worked out from the row and not asked of the generator, so a wrong ramp length
  // there shows up as a failure.
  std::int64_t FRamp = 0;
};

TEST_P(RenderedSignal, LastsTheTransmissionAndTheTailOfItsLastFall) {
  const Case& c = GetParam();
  EXPECT_EQ(FSound.Rate, Rate);
  const std::int64_t lastOff = c.Bursts.back().ToMs * PerMs;
  // A fall is centred on its key-off and so ends half a ramp later. In the long-ramp row that is
  // 6000 + 250 ms, still inside the 6300 ms asked for.
  EXPECT_EQ(std::ssize(FSound.Samples), std::max(c.TotalMs * PerMs, lastOff + FRamp / 2));
}

TEST_P(RenderedSignal, EveryStretchIsOnItsFrequencyWithinAHundredthOfAHertz) {
  for (const Segment& t : GetParam().Tones) {
    // Away from the ramps and a few cycles from a frequency step.
    const std::int64_t begin = t.FromMs * PerMs + FRamp / 2 + 100;
    const std::int64_t end = t.ToMs * PerMs - FRamp / 2 - 100;
    const auto hz = ZeroCrossingHz(FSound, begin, end);
    ASSERT_TRUE(hz) << t.FromMs;
    EXPECT_NEAR(*hz, t.Hz, 0.01) << "from " << t.FromMs << " ms";
  }
}

TEST_P(RenderedSignal, SilenceExactlyWhereTheKeyIsUpAndTheLevelBetween) {
  const Case& c = GetParam();
  // The next sample to be checked for silence; it jumps over each burst, ramps included. In the
  // first row it covers 0 to 4319, then goes on from 53,280, half a ramp of 480 past the key-off
  // at 1100 ms.
  std::int64_t n = 0;
  for (const Segment& b : c.Bursts) {
    const std::int64_t riseStart = b.FromMs * PerMs - FRamp / 2;
    for (; n < riseStart; ++n) ASSERT_EQ(At(n), 0.0) << "sample " << n << " before the burst at " << b.FromMs;
    n = b.ToMs * PerMs + FRamp / 2;
    double peak = 0;
    for (std::int64_t k = b.FromMs * PerMs + FRamp / 2; k < b.ToMs * PerMs - FRamp / 2; ++k)
      peak = std::max(peak, std::abs(At(k)));
    EXPECT_NEAR(peak, c.Level, 1e-3) << "burst from " << b.FromMs;
  }
  for (; n < std::ssize(FSound.Samples); ++n) ASSERT_EQ(At(n), 0.0) << "sample " << n << " after the last burst";
}

// The envelope is measured by dividing the samples by the sine fitted to the
// steady carrier beside the ramp, where that sine is large.
TEST_P(RenderedSignal, EdgesAreRaisedCosinesCentredOnTheirSample) {
  const Case& c = GetParam();
  const std::int64_t fit = 4000;
  for (const Segment& b : c.Bursts) {
    for (const bool rise : {true, false}) {
      const std::int64_t edge = (rise ? b.FromMs : b.ToMs) * PerMs;
      const std::int64_t start = edge - FRamp / 2;
      // The frequency beside this edge: a burst of several tones rises on its first and falls on
      // its last. The DFCW burst from 1300 to 3300 ms rises at 1505 Hz and falls at 1500.
      const double hz = [&] {
        for (const Segment& t : c.Tones)
          if (rise ? t.FromMs == b.FromMs : t.ToMs == b.ToMs) return t.Hz;
        return 0.0;
      }();
      // The fit lies on the steady side of the ramp, after a rise and before a fall. Its phase
      // refers to sample 0 of the file, so the sine can be carried on into the ramp by plain
      // sample numbers.
      const auto sine = rise ? FitSine(FSound, edge + FRamp / 2, edge + FRamp / 2 + fit, hz)
                             : FitSine(FSound, edge - FRamp / 2 - fit, edge - FRamp / 2, hz);
      EXPECT_NEAR(sine.Amplitude, c.Level, 1e-3);
      double worst = 0, shiftSum = 0, slopeSum = 0;
      for (std::int64_t k = 0; k < FRamp; ++k) {
        const double carrier = sine.Amplitude * sine.At(static_cast<double>(start + k));
        // Near a zero crossing the division would blow up the rounding of the samples.
        if (std::abs(carrier) < 0.5 * sine.Amplitude) continue;
        const double envelope = At(start + k) / carrier;
        const double ideal = rise ? RaisedCosineRise(static_cast<double>(k), static_cast<double>(FRamp))
                                  : 1 - RaisedCosineRise(static_cast<double>(k), static_cast<double>(FRamp));
        // The derivative of the ideal envelope per sample. An envelope late by d samples differs
        // from the ideal by about d times this slope, so the quotient of the two sums below is the
        // least-squares estimate of d, positive when late.
        const double slope = std::numbers::pi / (2.0 * static_cast<double>(FRamp)) *
                             std::sin(std::numbers::pi * (static_cast<double>(k) + 0.5) / static_cast<double>(FRamp)) *
                             (rise ? 1 : -1);
        worst = std::max(worst, std::abs(envelope - ideal));
        shiftSum += (ideal - envelope) * slope;
        slopeSum += slope * slope;
      }
      EXPECT_LT(worst, 2e-3) << (rise ? "rise" : "fall") << " at " << edge;
      // Where the measured envelope sits against the ideal one, in samples.
      EXPECT_LT(std::abs(shiftSum / slopeSum), 1.0) << (rise ? "rise" : "fall") << " at " << edge;
    }
  }
}

TEST_P(RenderedSignal, NoSampleJumpsMoreThanTheTonesOwnSlope) {
  const Case& c = GetParam();
  // The line does not shift a QRSS tone, so its shift must not loosen the bound.
  const double highest = std::max(c.ToneHz, c.ToneHz + (c.Mode == SignalMode::Qrss ? 0 : c.ShiftHz));
  // The steepest step of the sine, plus the ramp's own, plus 16-bit rounding.
  const double bound = c.Level * (2 * std::sin(std::numbers::pi * highest / Rate) +
                                  std::numbers::pi / static_cast<double>(FRamp)) + 2.0 / 32767;
  for (std::int64_t n = 1; n < std::ssize(FSound.Samples); ++n)
    ASSERT_LE(std::abs(At(n) - At(n - 1)), bound) << "sample " << n;
}

TEST_P(RenderedSignal, FrequencyStepsUnderTheCarrierKeepThePhase) {
  const Case& c = GetParam();
  for (std::size_t i = 1; i < c.Tones.size(); ++i) {
    const Segment& before = c.Tones[i - 1];
    const Segment& after = c.Tones[i];
    if (before.ToMs != after.FromMs) continue;  // a new burst, not a step
    const std::int64_t step = after.FromMs * PerMs;
    const auto a = FitSine(FSound, step - 2000, step, before.Hz);
    const auto b = FitSine(FSound, step, step + 2000, after.Hz);
    // The phases are compared at the step, not at sample 0, where two frequencies disagree even if
    // the join is smooth: 5 Hz over 1.1 s is 5.5 cycles, half a turn apart.
    EXPECT_LT(std::abs(PhaseDifference(a.PhaseAt(static_cast<double>(step)), b.PhaseAt(static_cast<double>(step)))),
              0.01)
        << "step at " << after.FromMs << " ms";
  }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Modes, RenderedSignal, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

TEST(ToneGenerator, PhaseIncrementResolvesFarBelowAHundredthOfAHertz) {
  for (const double hz : {10.0, 136.0, 1500.0, 1500.01, 1500.37, 10'140.0, 20'000.0}) {
    // A whole cycle is 2^64, so one unit is about 2.6e-15 Hz at this rate; 1500 Hz, 1/32 of a
    // cycle per sample, is 2^59.
    const double back = static_cast<double>(ToneGenerator::PhaseIncrement(hz, Rate)) / 0x1p64 * Rate;
    EXPECT_NEAR(back, hz, 1e-9) << hz;
  }
  EXPECT_NE(ToneGenerator::PhaseIncrement(1500.00, Rate), ToneGenerator::PhaseIncrement(1500.01, Rate));
}

TEST(ToneGenerator, AChangeTooLateForItsRampIsMovedAndCounted) {
  ToneGenerator g({.SampleRate = Rate, .ToneHz = 1500, .ShiftHz = 5, .RampMs = 20, .Level = 0.5,
                   .Mode = SignalMode::Dfcw});
  std::vector<float> out(4800);
  g.Render(out);  // 100 ms rendered
  g.SetLines(4800 + 100, true, false);  // its rise should have begun at 4900 - 480
  EXPECT_EQ(g.LateChanges(), 1);
  // Half of the 960-sample ramp past what is already rendered: the earliest edge whose rise can
  // still be played whole.
  EXPECT_EQ(g.LastEdge(), 4800 + 480);
  g.SetLines(4800 + 2000, true, true);  // a frequency step in the future is on time
  EXPECT_EQ(g.LateChanges(), 1);
  // The same buffer again, now holding samples 4800 to 9599.
  g.Render(out);
  EXPECT_LT(std::abs(out[0]), 1e-5f);  // the moved rise starts with the buffer, from silence
  EXPECT_GT(std::abs(out[200]), 0.0f);
}

// A transmission in another mode: the PTT/DFCW line shifts the tone from the
// next change on, also when the carrier is held across the mode change.
TEST(ToneGenerator, AModeChangeShiftsFromTheNextChange) {
  ToneGenerator g({.SampleRate = Rate, .ToneHz = 1500, .ShiftHz = 100, .RampMs = 20, .Level = 0.5,
                   .Mode = SignalMode::Qrss});
  g.SetLines(0, true, true);  // QRSS: PTT on, the tone unshifted
  // Everything is queued before the single Render below, so a shape has to take effect with the
  // change that follows it, not at the moment of this call.
  g.SetShape({SignalMode::Dfcw, 20, 0});
  g.SetLines(200 * PerMs, true, true);  // the same lines, now read as the dash
  g.SetShape({SignalMode::Qrss, 20, 0});
  g.SetLines(400 * PerMs, true, true);  // and back
  Sound sound{static_cast<std::int32_t>(Rate), {}};
  std::vector<float> out(600 * PerMs);
  g.Render(out);
  sound.Samples.assign(out.begin(), out.end());
  const struct {
    std::int64_t FromMs;
    double Hz;
  } spans[] = {{50, 1500}, {250, 1600}, {450, 1500}};
  for (const auto& span : spans) {
    const auto hz = ZeroCrossingHz(sound, (span.FromMs) * PerMs, (span.FromMs + 100) * PerMs);
    ASSERT_TRUE(hz.has_value()) << span.FromMs;
    EXPECT_NEAR(*hz, span.Hz, 0.5) << span.FromMs;
  }
}

}  // namespace
}  // namespace vorel::hw::audio
