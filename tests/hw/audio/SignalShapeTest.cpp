// The shape of frequency changes: on a rise, and under a held carrier.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "hw/audio/SignalAnalysis.h"
#include "hw/audio/ToneGenerator.h"

namespace vorel::hw::audio {
namespace {

using testing_support::FitSine;
using testing_support::PhaseDifference;
using testing_support::Sound;
using testing_support::ZeroCrossingHz;

constexpr std::int32_t Rate = 48'000;
constexpr std::int64_t PerMs = Rate / 1000;

Sound Render(const SignalSettings& s, const std::vector<LineChange>& changes, std::int64_t samples) {
  ToneGenerator g(s);
  for (const LineChange& c : changes) g.Change(c);
  std::vector<float> out(static_cast<std::size_t>(samples));
  g.Render(out);
  return {Rate, std::vector<double>(out.begin(), out.end())};
}

// DFCW: the line of the next element changes on the instant of its key-on.
// Whichever line the engine switches first, the whole rise sounds on the new
// element's frequency.
TEST(DfcwRise, TheRiseIsOnTheNewElementsFrequencyWhicheverLineChangesFirst) {
  struct Case {
    double RampMs;
    double ShiftHz;
  };
  const Case cases[] = {{20, 5}, {20, -5}, {100, 50}, {500, -5}, {500, 0.5}};
  for (const Case& c : cases) {
    const SignalSettings s{.SampleRate = Rate, .ToneHz = 1500, .ShiftHz = c.ShiftHz, .RampMs = c.RampMs,
                           .Level = 0.5, .Mode = SignalMode::Dfcw};
    const std::int64_t off = 1000 * PerMs;  // the dot ends, the gap, then the dash
    const std::int64_t on = 2500 * PerMs;
    const std::int64_t end = 4000 * PerMs;
    const std::vector<LineChange> keyFirst{{100 * PerMs, true, false}, {off, false, false}, {on, true, false},
                                           {on, true, true},           {end, false, true}};
    const std::vector<LineChange> pttFirst{{100 * PerMs, true, false}, {off, false, false}, {on, false, true},
                                           {on, true, true},           {end, false, true}};
    const Sound a = Render(s, keyFirst, end + 500 * PerMs);
    const Sound b = Render(s, pttFirst, end + 500 * PerMs);
    EXPECT_EQ(a.Samples, b.Samples) << c.RampMs << " ms, " << c.ShiftHz << " Hz";
    // And it is the dash's frequency, measured on the first half of the rise.
    const auto ramp = static_cast<std::int64_t>(c.RampMs * PerMs);
    const auto hz = ZeroCrossingHz(a, on - ramp / 2 + ramp / 8, on);
    ASSERT_TRUE(hz.has_value());
    EXPECT_NEAR(*hz, 1500 + c.ShiftHz, c.ShiftHz == 0.5 ? 0.1 : 0.5) << c.RampMs << " ms";
  }
}

// The same at the end of an element: the line changes on the instant of its
// key-off, before or after the key; the fall stays on the element's frequency.
TEST(DfcwFall, TheFallStaysOnTheElementsFrequencyWhicheverLineChangesFirst) {
  for (const double glideMs : {0.0, 100.0}) {
    const SignalSettings s{.SampleRate = Rate, .ToneHz = 1500, .ShiftHz = 5, .RampMs = 200, .Level = 0.5,
                           .Mode = SignalMode::Dfcw, .GlideMs = glideMs};
    const std::int64_t off = 1500 * PerMs;
    const std::vector<LineChange> keyFirst{{100 * PerMs, true, true}, {off, false, true}, {off, false, false}};
    const std::vector<LineChange> pttFirst{{100 * PerMs, true, true}, {off, true, false}, {off, false, false}};
    const Sound a = Render(s, keyFirst, 2000 * PerMs);
    EXPECT_EQ(Render(s, pttFirst, 2000 * PerMs).Samples, a.Samples) << glideMs << " ms glide";
    const auto hz = ZeroCrossingHz(a, off, off + 80 * PerMs);
    ASSERT_TRUE(hz.has_value());
    EXPECT_NEAR(*hz, 1505, 0.5);
  }
}

// Power of the Hann-windowed samples at hz, against a full-scale sine's.
double PowerAt(const Sound& s, std::int64_t begin, std::int64_t end, double hz) {
  std::complex<double> sum = 0;
  double weights = 0;
  const auto n = static_cast<double>(end - begin);
  for (std::int64_t k = begin; k < end; ++k) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(k - begin) / n);
    const double angle = -2 * std::numbers::pi * hz * static_cast<double>(k) / s.Rate;
    sum += w * s.Samples[static_cast<std::size_t>(k)] * std::polar(1.0, angle);
    weights += w;
  }
  return std::norm(sum / (weights / 2));
}

// FSKCW's mark and space, a second each under a held carrier, and the
// level of its spectrum off the tone (per 0.2 Hz bin, against the carrier).
struct Spectrum {
  Sound Signal;
  double DbAt(double offHz) const {
    const std::int64_t from = 1000 * PerMs;
    const std::int64_t to = 6000 * PerMs;
    return 10 * std::log10(PowerAt(Signal, from, to, 1500 + offHz) / PowerAt(Signal, from, to, 1500));
  }
  // The offset beyond which every bin (5 Hz apart, up to 500 Hz) stays below dB.
  double WidthAt(double db) const {
    double width = 0;
    for (double off = 5; off <= 500; off += 5)
      if (DbAt(off) >= db || DbAt(-off) >= db) width = off;
    return width;
  }
};
Spectrum SpectrumOf(double glideMs) {
  const SignalSettings s{.SampleRate = Rate, .ToneHz = 1500, .ShiftHz = 5, .RampMs = 20, .Level = 0.5,
                         .Mode = SignalMode::Fskcw, .GlideMs = glideMs};
  std::vector<LineChange> changes{{100 * PerMs, true, false}};
  for (int second = 1; second <= 5; ++second) changes.push_back({(second * 1000 + 500) * PerMs, true, second % 2 == 1});
  changes.push_back({6900 * PerMs, false, false});
  return {Render(s, changes, 7200 * PerMs)};
}

TEST(Glide, NarrowsTheSpectrumOfAFrequencyChangeAgainstAPlainStep) {
  const Spectrum step = SpectrumOf(0);
  const Spectrum short20 = SpectrumOf(20);
  const Spectrum long100 = SpectrumOf(100);
  for (const double off : {150.0, 250.0, 400.0}) {
    EXPECT_LT(short20.DbAt(off), step.DbAt(off) - 15) << off << " Hz off";
    EXPECT_LT(long100.DbAt(off), short20.DbAt(off) - 15) << off << " Hz off";
  }
  const double widths[] = {step.WidthAt(-100), short20.WidthAt(-100), long100.WidthAt(-100)};
  EXPECT_GT(widths[0], widths[1]);
  EXPECT_GT(widths[1], widths[2]);
  EXPECT_LT(widths[2], widths[0] / 1.5) << "step " << widths[0] << " Hz, 100 ms glide " << widths[2] << " Hz";
}

// The glide is centred on the change's instant: away from it the tone is on
// its frequency and in the phase a plain step would have left.
TEST(Glide, IsCentredOnTheInstantAndLeavesTheStepsPhase) {
  const Spectrum step = SpectrumOf(0);
  const Spectrum glide = SpectrumOf(100);
  for (int second = 1; second <= 5; ++second) {
    const std::int64_t after = (second * 1000 + 500 + 60) * PerMs;  // past the glide's end
    const double hz = second % 2 == 1 ? 1505 : 1500;
    const auto a = FitSine(step.Signal, after, after + 400 * PerMs, hz);
    const auto b = FitSine(glide.Signal, after, after + 400 * PerMs, hz);
    EXPECT_NEAR(b.Amplitude, 0.5, 1e-3);
    EXPECT_LT(std::abs(PhaseDifference(a.Phase, b.Phase)), 1e-3) << "after the change at " << second << ".5 s";
    const auto measured = ZeroCrossingHz(glide.Signal, after, after + 400 * PerMs);
    ASSERT_TRUE(measured.has_value());
    EXPECT_NEAR(*measured, hz, 0.01);
  }
  // Half-way through, the glide stands half-way between the two frequencies.
  const std::int64_t centre = 1500 * PerMs;
  const auto middle = ZeroCrossingHz(glide.Signal, centre - 5 * PerMs, centre + 5 * PerMs);
  ASSERT_TRUE(middle.has_value());
  EXPECT_NEAR(*middle, 1502.5, 0.3);
}

}  // namespace
}  // namespace vorel::hw::audio
