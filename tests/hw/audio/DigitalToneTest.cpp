// The digital beacon through the sound card's generator: the same samples as
// the signal itself renders, from the key-on's sample; the key's fall and a
// late start ramped, never cut.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "digital/ChannelSymbols.h"
#include "hw/audio/ToneGenerator.h"

namespace vorel::hw::audio {
namespace {

const digital::BeaconMessage Message{"G4ABC", "IO91", 37};

SharedDigitalSignal SignalOf(digital::DigitalMode mode, std::int32_t rate) {
  const digital::DigitalSignalSettings settings{rate, 1500.0, 0.5};
  return std::make_shared<const digital::DigitalSignal>(mode, digital::ChannelSymbols(mode, Message), settings);
}

SignalSettings SettingsFor(const SharedDigitalSignal& signal, std::int32_t rate) {
  return {.SampleRate = rate, .ToneHz = 1000, .ShiftHz = 5, .RampMs = 20, .Level = 0.5,
          .Mode = SignalMode::Digital, .GlideMs = 0, .Digital = signal};
}

// Rendered in blocks of an odd size, as a sound card asks for them.
std::vector<float> RenderAll(ToneGenerator& g, std::int64_t samples, std::int64_t block = 997) {
  std::vector<float> out(static_cast<std::size_t>(samples));
  for (std::int64_t at = 0; at < samples; at += block)
    g.Render(std::span(out).subspan(static_cast<std::size_t>(at),
                                    static_cast<std::size_t>(std::min(block, samples - at))));
  return out;
}

std::vector<float> Reference(const digital::DigitalSignal& signal, std::int64_t start, std::int64_t samples) {
  std::vector<float> out(static_cast<std::size_t>(samples));
  signal.Render(-start, out);
  return out;
}

struct Case {
  const char* Name;
  digital::DigitalMode Mode;
  std::int32_t Rate;
  std::int64_t KeyOn;                  // an odd sample, off any block's boundary
  std::vector<std::int64_t> PttFlips;  // samples (from the key-on) where the PTT line changes
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class DigitalTone : public testing::TestWithParam<Case> {};

TEST_P(DigitalTone, TheKeyOnPlaysTheSignalSampleForSampleAndThePttLineChangesNothing) {
  const Case& c = GetParam();
  const SharedDigitalSignal signal = SignalOf(c.Mode, c.Rate);
  ToneGenerator g(SettingsFor(signal, c.Rate));
  g.SetLines(0, false, true);  // PTT ahead, as the keying does
  g.SetLines(c.KeyOn, true, true);
  bool ptt = true;
  for (const std::int64_t flip : c.PttFlips) g.SetLines(c.KeyOn + flip, true, ptt = !ptt);
  // The key falls after the last symbol, as the keying ends the transmission.
  g.SetLines(c.KeyOn + signal->TotalSamples() + 7, false, false);
  EXPECT_EQ(g.SoundEnd(), c.KeyOn + signal->TotalSamples());
  const std::int64_t samples = c.KeyOn + signal->TotalSamples() + c.Rate;
  const std::vector<float> out = RenderAll(g, samples);
  const std::vector<float> want = Reference(*signal, c.KeyOn, samples);
  std::int64_t differ = 0;
  std::int64_t first = -1;
  for (std::size_t n = 0; n < out.size(); ++n)
    if (out[n] != want[n]) first = first < 0 ? static_cast<std::int64_t>(n) : first, ++differ;
  EXPECT_EQ(differ, 0) << "the first at sample " << first;
  EXPECT_EQ(out[static_cast<std::size_t>(c.KeyOn - 1)], 0.0f);
  EXPECT_NE(out[static_cast<std::size_t>(c.KeyOn + 1)], 0.0f);
  EXPECT_TRUE(g.Quiet());
  EXPECT_EQ(g.LateChanges(), 0);
}

const Case Cases[] = {
    {"Wspr2At48k", digital::DigitalMode::Wspr2, 48'000, 48'001, {}},
    {"Wspr2PttFlipsMidway", digital::DigitalMode::Wspr2, 48'000, 12'345, {3, 1'000'001, 2'500'000}},
    {"Fst4w120At12k", digital::DigitalMode::Fst4w120, 12'000, 12'001, {}},
    {"Fst4w300At44k1", digital::DigitalMode::Fst4w300, 44'100, 44'101, {77'777}},
};
INSTANTIATE_TEST_SUITE_P(Modes, DigitalTone, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// The largest step between neighbouring samples: a cut shows as a jump far
// beyond what a 1.5 kHz tone at level 0.5 moves in a sample.
float LargestStep(const std::vector<float>& x, std::size_t from, std::size_t to) {
  float step = 0;
  for (std::size_t n = from + 1; n < to; ++n) step = std::max(step, std::abs(x[n] - x[n - 1]));
  return step;
}

// Key off before the end (or Cancel, both lines off): the signal as it was up
// to the fall, then a fall of DigitalFallMs inside the signal's own envelope,
// then silence, and no sample jumps.
struct Cut {
  const char* Name;
  bool Late;  // told after its sample: the fall begins with the next sample rendered
};
class DigitalCut : public testing::TestWithParam<Cut> {};

TEST_P(DigitalCut, TheKeyOffSilencesAtOnceOverAShortFall) {
  constexpr std::int32_t Rate = 48'000;
  const SharedDigitalSignal signal = SignalOf(digital::DigitalMode::Wspr2, Rate);
  ToneGenerator g(SettingsFor(signal, Rate));
  constexpr std::int64_t KeyOn = 4'801;
  constexpr std::int64_t Told = 10 * Rate + 3;
  g.SetLines(KeyOn, true, true);
  std::vector<float> out = RenderAll(g, Told);
  std::int64_t fallAt = Told;
  if (GetParam().Late) {
    g.SetLines(Told - Rate, false, false);  // a second too late
  } else {
    fallAt = Told + 1000;
    g.SetLines(fallAt, false, true);
  }
  EXPECT_EQ(g.LateChanges(), GetParam().Late ? 1 : 0);
  EXPECT_EQ(g.SoundEnd(), fallAt + std::llround(DigitalFallMs * Rate / 1000));
  const std::vector<float> rest = RenderAll(g, 2 * Rate);
  out.insert(out.end(), rest.begin(), rest.end());
  const std::vector<float> want = Reference(*signal, KeyOn, std::ssize(out));
  const auto fall = static_cast<std::size_t>(std::llround(DigitalFallMs * Rate / 1000));
  const auto at = static_cast<std::size_t>(fallAt);
  for (std::size_t n = 0; n < at; ++n) ASSERT_EQ(out[n], want[n]) << n;
  for (std::size_t n = at; n < at + fall; ++n) ASSERT_LE(std::abs(out[n]), std::abs(want[n]) + 1e-7f) << n;
  EXPECT_GT(std::abs(out[at + fall / 4]), 0.0f);
  for (std::size_t n = at + fall; n < out.size(); ++n) ASSERT_EQ(out[n], 0.0f) << n;
  const float tone = static_cast<float>(0.5 * 2 * std::sin(std::numbers::pi * 1500 / Rate));
  EXPECT_LT(LargestStep(out, at - fall, at + 2 * fall), tone * 1.05f);
  EXPECT_TRUE(g.Quiet());
}

INSTANTIATE_TEST_SUITE_P(Falls, DigitalCut, testing::Values(Cut{"OnItsSample", false}, Cut{"TooLateCancel", true}),
                         [](const testing::TestParamInfo<Cut>& info) { return std::string(info.param.Name); });

// A key-on that comes after its sample keeps every symbol where it belongs
// and ramps in from the first sample still to come, counted late.
TEST(DigitalToneLate, ALateStartKeepsTheSymbolsOnTheirSamplesAndRampsIn) {
  constexpr std::int32_t Rate = 12'000;
  const SharedDigitalSignal signal = SignalOf(digital::DigitalMode::Fst4w120, Rate);
  ToneGenerator g(SettingsFor(signal, Rate));
  std::vector<float> out = RenderAll(g, 3 * Rate);
  g.SetLines(Rate + 1, true, true);  // two seconds late
  EXPECT_EQ(g.LateChanges(), 1);
  const std::vector<float> rest = RenderAll(g, 4 * Rate);
  out.insert(out.end(), rest.begin(), rest.end());
  const std::vector<float> want = Reference(*signal, Rate + 1, std::ssize(out));
  const auto fall = static_cast<std::size_t>(std::llround(DigitalFallMs * Rate / 1000));
  for (std::size_t n = 0; n < 3 * Rate; ++n) ASSERT_EQ(out[n], 0.0f) << n;
  for (std::size_t n = 3 * Rate; n < 3 * Rate + fall; ++n) ASSERT_LE(std::abs(out[n]), std::abs(want[n]) + 1e-7f);
  for (std::size_t n = 3 * Rate + fall; n < out.size(); ++n) ASSERT_EQ(out[n], want[n]) << n;
}

// A tone that a Morse transmission left on falls with the key in the
// digital beacon's shape; the next key-on is the digital signal alone.
TEST(DigitalToneModes, AToneLeftOnFallsWithTheKeyAndTheNextStartIsTheSignalAlone) {
  constexpr std::int32_t Rate = 48'000;
  const SharedDigitalSignal signal = SignalOf(digital::DigitalMode::Wspr2, Rate);
  SignalSettings settings = SettingsFor(signal, Rate);
  settings.Mode = SignalMode::Qrss;
  ToneGenerator g(settings);
  g.SetLines(Rate, true, false);  // the QRSS carrier
  g.SetShape({SignalMode::Digital, 20, 0, signal});
  g.SetLines(2 * Rate, false, false);
  g.SetLines(3 * Rate + 1, true, true);
  const std::vector<float> out = RenderAll(g, 5 * Rate);
  const std::vector<float> want = Reference(*signal, 3 * Rate + 1, 5 * Rate);
  EXPECT_NE(out[static_cast<std::size_t>(Rate + Rate / 2)], 0.0f);
  for (std::size_t n = 2 * Rate + Rate / 10; n < 3 * Rate + 1; ++n) ASSERT_EQ(out[n], 0.0f) << n;
  for (std::size_t n = 3 * Rate + 1; n < out.size(); ++n) ASSERT_EQ(out[n], want[n]) << n;
}

}  // namespace
}  // namespace vorel::hw::audio
