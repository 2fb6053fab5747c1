#include "digital/DigitalSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "digital/Fst4wEncoder.h"
#include "digital/WsprEncoder.h"
#include "hw/audio/SignalAnalysis.h"

namespace vorel::digital {
namespace {

const BeaconMessage Message{"G4ABC", "IO91", 37};

std::vector<std::uint8_t> SymbolsOf(DigitalMode mode) {
  if (IsWspr(mode)) {
    const auto s = WsprSymbols(Message);
    return {s.begin(), s.end()};
  }
  const auto s = Fst4wSymbols(Message);
  return {s.begin(), s.end()};
}

std::vector<float> RenderAll(const DigitalSignal& signal) {
  std::vector<float> out(static_cast<std::size_t>(signal.TotalSamples()));
  signal.Render(0, out);
  return out;
}

testing_support::Sound AsSound(const std::vector<float>& samples, std::int32_t rate) {
  return {rate, std::vector<double>(samples.begin(), samples.end())};
}

// A symbol in seconds and its tones, from the protocols' own numbers.
double SymbolSeconds(DigitalMode mode) { return SamplesPerSymbol(mode) / 12000.0; }
double ExpectedToneHz(DigitalMode mode, double audioHz, int tone) {
  return IsWspr(mode) ? audioHz + (tone - 1.5) * 12000.0 / 8192.0 : audioHz + tone * 12000.0 / SamplesPerSymbol(mode);
}

// One tone held for the whole transmission is a plain sine from its first
// sample on: no phase drift over 30 minutes, at rates whose symbols are not
// a whole number of samples too.
TEST(DigitalSignal, AHeldToneIsThePlainSineToTheLastSample) {
  struct Case {
    DigitalMode Mode;
    std::int32_t Rate;
    double AudioHz;
  };
  const Case cases[] = {
      {DigitalMode::Fst4w1800, 48'000, 1500.0}, {DigitalMode::Fst4w1800, 44'100, 1234.56},
      {DigitalMode::Fst4w900, 12'000, 1500.0},  {DigitalMode::Wspr2, 48'000, 1500.0},
      {DigitalMode::Wspr2, 11'025, 1400.3},
  };
  for (const Case& c : cases) {
    for (std::uint8_t tone = 0; tone < 4; ++tone) {
      SCOPED_TRACE(std::string(ModeName(c.Mode)) + " at " + std::to_string(c.Rate) + " tone " + std::to_string(tone));
      const std::vector<std::uint8_t> held(static_cast<std::size_t>(SymbolCount(c.Mode)), tone);
      const DigitalSignal signal(c.Mode, held, {c.Rate, c.AudioHz, 0.5});
      const long double hz = ExpectedToneHz(c.Mode, c.AudioHz, tone);
      const auto symbol = static_cast<std::int64_t>(SymbolSeconds(c.Mode) * c.Rate);
      const std::int64_t total = signal.TotalSamples();
      for (const std::int64_t from : {symbol, total / 2, total - 2 * symbol}) {
        std::array<float, 64> out{};
        signal.Render(from, out);
        for (std::size_t i = 0; i < out.size(); ++i) {
          const long double n = static_cast<long double>(from) + static_cast<long double>(i);
          const long double turns = hz * n / c.Rate;
          const double expected = 0.5 * std::sin(2 * std::numbers::pi * static_cast<double>(turns - std::floor(turns)));
          ASSERT_NEAR(out[i], expected, 2e-6) << "sample " << n;
        }
      }
    }
  }
}

// The FST4W waveform against the modulation as the protocol states it, built
// here the long way: the frequency of every sample from the Gaussian pulses of
// the three nearest symbols, p(t) = 1/2 [erf(c B (t + 1/2)) - erf(c B (t - 1/2))],
// c = pi sqrt(2 / ln 2), B = 2, integrated sample by sample (trapezoids), the
// first and last quarter symbol ramped with a raised cosine. The first and
// last symbols are held beyond the ends.
TEST(DigitalSignal, Fst4wIsTheGaussianPulsesSummedSampleBySample) {
  const DigitalMode mode = DigitalMode::Fst4w120;
  const std::vector<std::uint8_t> symbols = SymbolsOf(mode);
  const DigitalSignal signal(mode, symbols, {12'000, 1500.0, 0.5});
  const std::vector<float> out = RenderAll(signal);

  const long double nsps = 8200;
  const long double spacing = 12000.0L / nsps;
  const long double cb = std::numbers::pi_v<long double> * std::sqrt(2 / std::numbers::ln2_v<long double>) * 2;
  const auto pulse = [cb](long double t) {
    if (std::abs(t) > 1.5L) return 0.0L;
    return (std::erf(cb * (t + 0.5L)) - std::erf(cb * (t - 0.5L))) / 2;
  };
  const auto n = static_cast<long double>(symbols.size());
  const auto tone = [&symbols](long j) {
    return static_cast<long double>(symbols[static_cast<std::size_t>(std::clamp<long>(j, 0, std::ssize(symbols) - 1))]);
  };
  const auto hz = [&](long double sample) {
    const long double t = sample / nsps;  // in symbols
    long double sum = 0;
    for (long j = static_cast<long>(std::floor(t)) - 2; j <= static_cast<long>(std::floor(t)) + 2; ++j)
      sum += tone(j) * pulse(t - static_cast<long double>(j) - 0.5L);
    return 1500.0L + spacing * sum;
  };
  long double turns = 0;
  double worst = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto sample = static_cast<long double>(i);
    const long double u = sample / nsps;
    long double envelope = 1;
    if (u < 0.25L) envelope = (1 - std::cos(4 * std::numbers::pi_v<long double> * u)) / 2;
    if (n - u < 0.25L) envelope = (1 - std::cos(4 * std::numbers::pi_v<long double> * (n - u))) / 2;
    const long double expected = 0.5L * envelope * std::sin(2 * std::numbers::pi_v<long double> * turns);
    worst = std::max(worst, static_cast<double>(std::abs(out[i] - expected)));
    turns += (hz(sample) + hz(sample + 1)) / 2 / 12000;
    turns -= std::floor(turns);
  }
  // A float's resolution (6e-8 at 0.5); plain FSK, without the pulses, is 0.24 off.
  EXPECT_LT(worst, 1e-6);
}

// Each symbol sounds on its own tone in its middle, where the Gaussian
// pulses of the neighbours have settled.
TEST(DigitalSignal, EverySymbolSoundsOnItsTone) {
  for (const DigitalMode mode : {DigitalMode::Wspr2, DigitalMode::Fst4w120}) {
    SCOPED_TRACE(ModeName(mode));
    const std::vector<std::uint8_t> symbols = SymbolsOf(mode);
    const DigitalSignal signal(mode, symbols, {12'000, 1500.0, 0.5});
    const auto sound = AsSound(RenderAll(signal), 12'000);
    const std::int64_t perSymbol = SamplesPerSymbol(mode);
    for (std::size_t k = 0; k < symbols.size(); ++k) {
      const std::int64_t middle = static_cast<std::int64_t>(k) * perSymbol + perSymbol / 2;
      const auto hz = testing_support::ZeroCrossingHz(sound, middle - perSymbol / 4, middle + perSymbol / 4);
      ASSERT_TRUE(hz);
      ASSERT_NEAR(*hz, ExpectedToneHz(mode, 1500.0, symbols[k]), 0.02) << "symbol " << k;
    }
  }
}

// No sample jumps anywhere: a phase step would show as a difference between
// neighbours far beyond what the highest tone can make.
TEST(DigitalSignal, ThePhaseNeverJumps) {
  for (const DigitalMode mode : AllDigitalModes) {
    SCOPED_TRACE(ModeName(mode));
    const DigitalSignal signal(mode, SymbolsOf(mode), {12'000, 1500.0, 0.5});
    const std::vector<float> out = RenderAll(signal);
    const double bound = 0.5 * 2 * std::numbers::pi * ExpectedToneHz(mode, 1500.0, 3) / 12'000 * 1.01;
    double largest = 0;
    for (std::size_t n = 1; n < out.size(); ++n) largest = std::max(largest, std::abs(double{out[n]} - out[n - 1]));
    EXPECT_LT(largest, bound);
    EXPECT_GT(largest, bound * 0.9);
  }
}

// The envelope rises from and falls to silence, FST4W over a quarter of a
// symbol, WSPR-2 within 10 ms, and is whole in between.
TEST(DigitalSignal, RisesAndFallsAtBothEnds) {
  struct Case {
    DigitalMode Mode;
    double RampSeconds;
  };
  const Case cases[] = {{DigitalMode::Wspr2, 0.010}, {DigitalMode::Fst4w120, 8200 / 12000.0 / 4},
                        {DigitalMode::Fst4w1800, 134'400 / 12000.0 / 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeName(c.Mode));
    const DigitalSignal signal(c.Mode, SymbolsOf(c.Mode), {48'000, 1500.0, 0.8});
    const auto ramp = static_cast<std::int64_t>(c.RampSeconds * 48'000);
    const std::int64_t total = signal.TotalSamples();
    const auto peak = [&signal](std::int64_t from, std::int64_t count) {
      std::vector<float> out(static_cast<std::size_t>(count));
      signal.Render(from, out);
      float largest = 0;
      for (const float x : out) largest = std::max(largest, std::abs(x));
      return largest;
    };
    EXPECT_LT(peak(0, 1), 1e-6);
    EXPECT_LT(peak(0, ramp / 10), 0.8 * 0.03);
    EXPECT_GT(peak(ramp / 2, ramp / 10), 0.8 * 0.4);
    EXPECT_NEAR(peak(ramp, 200), 0.8, 1e-3);
    EXPECT_NEAR(peak(total - ramp - 200, 200), 0.8, 1e-3);
    EXPECT_LT(peak(total - ramp / 10, ramp / 10), 0.8 * 0.03);
    EXPECT_EQ(peak(total, 100), 0.0f);
    EXPECT_EQ(peak(-100, 100), 0.0f);
  }
}

// The sound card asks for blocks of its own size: any cut gives the same samples.
TEST(DigitalSignal, BlocksOfAnySizeGiveTheSameSamples) {
  const DigitalSignal signal(DigitalMode::Fst4w120, SymbolsOf(DigitalMode::Fst4w120), {48'000, 1500.0, 0.5});
  const std::vector<float> whole = RenderAll(signal);
  std::vector<float> blocks(whole.size());
  std::size_t at = 0;
  for (std::size_t size = 1; at < blocks.size(); size = size * 7 % 4099 + 1) {
    const std::size_t n = std::min(size, blocks.size() - at);
    signal.Render(static_cast<std::int64_t>(at), std::span(blocks).subspan(at, n));
    at += n;
  }
  EXPECT_EQ(blocks, whole);

  // One block over the whole and beyond both ends: silence, the same samples, silence.
  std::vector<float> wider(whole.size() + 3000);
  signal.Render(-1000, wider);
  std::vector<float> padded(1000, 0.0f);
  padded.insert(padded.end(), whole.begin(), whole.end());
  padded.resize(wider.size(), 0.0f);
  EXPECT_EQ(wider, padded);
  std::vector<float> far(16, 1.0f);
  signal.Render(std::numeric_limits<std::int64_t>::max() / 2, far);
  EXPECT_EQ(far, std::vector<float>(16, 0.0f));
}

TEST(DigitalSignal, LastsItsSymbolsAtEveryRate) {
  for (const DigitalMode mode : AllDigitalModes) {
    for (const std::int32_t rate : {12'000, 48'000, 44'100, 8'000}) {
      SCOPED_TRACE(std::string(ModeName(mode)) + " at " + std::to_string(rate));
      const DigitalSignal signal(mode, SymbolsOf(mode), {rate, 1500.0, 0.5});
      const double seconds = static_cast<double>(TransmissionNs(mode)) / 1e9;
      EXPECT_EQ(signal.TotalSamples(), static_cast<std::int64_t>(std::ceil(seconds * rate - 1e-6)));
    }
  }
}

TEST(DigitalSignal, RefusesWhatCannotSound) {
  const std::vector<std::uint8_t> wspr = SymbolsOf(DigitalMode::Wspr2);
  EXPECT_THROW(DigitalSignal(DigitalMode::Fst4w120, wspr, {}), std::invalid_argument);
  std::vector<std::uint8_t> four = wspr;
  four[10] = 4;
  EXPECT_THROW(DigitalSignal(DigitalMode::Wspr2, four, {}), std::invalid_argument);
  EXPECT_THROW(DigitalSignal(DigitalMode::Wspr2, wspr, {12'000, 5999.0, 0.5}), std::invalid_argument);
  EXPECT_THROW(DigitalSignal(DigitalMode::Wspr2, wspr, {12'000, 2.0, 0.5}), std::invalid_argument);
  EXPECT_THROW(DigitalSignal(DigitalMode::Wspr2, wspr, {0, 1500.0, 0.5}), std::invalid_argument);
  EXPECT_THROW(DigitalSignal(DigitalMode::Wspr2, wspr, {12'000, 1500.0, 1.5}), std::invalid_argument);
  EXPECT_NO_THROW(DigitalSignal(DigitalMode::Wspr2, wspr, {12'000, 1500.0, 1.0}));
}

}  // namespace
}  // namespace vorel::digital
