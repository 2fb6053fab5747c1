// The digital beacon in the picture: each symbol on its tone's row, from its
// instant to the next, read back through the picture's own axes against the
// signal rendered from the same symbols, for every mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "digital/ChannelSymbols.h"
#include "digital/DigitalSignal.h"
#include "hw/audio/SignalAnalysis.h"
#include "preview/PictureRows.h"
#include "preview/PreviewPicture.h"
#include "preview/PreviewPlan.h"
#include "support/DigitalSettings.h"

namespace vorel::preview {
namespace {

constexpr std::int32_t Noon = 12 * 3'600'000;
constexpr std::int32_t AnalysisRate = 12'000;

struct DigitalCase {
  const char* Name;
  digital::DigitalMode Mode;
  std::int64_t AudioCentiHz;
};

const DigitalCase Cases[] = {
    {"Wspr2", digital::DigitalMode::Wspr2, 150'000},
    {"Fst4w120", digital::DigitalMode::Fst4w120, 150'000},
    {"Fst4w300", digital::DigitalMode::Fst4w300, 80'050},
    {"Fst4w900", digital::DigitalMode::Fst4w900, 150'000},
    {"Fst4w1800", digital::DigitalMode::Fst4w1800, 250'025},
};

settings::KeyerSettings BeaconOf(const DigitalCase& c) {
  settings::KeyerSettings s = testing_support::DigitalSettings(c.Mode);
  s.Digital->AudioCentiHz = c.AudioCentiHz;
  return s;
}

bool Dark(const Raster& image, const PreviewLayout& layout, int frame, int column) {
  for (int y = layout.BandTop(frame); y < layout.BandTop(frame) + PreviewLayout::BandHeight; ++y)
    if (image.PixelColor(PreviewLayout::PlotLeft + column, y) != Background) return false;
  return true;
}

class DigitalTraces : public testing::TestWithParam<DigitalCase> {};

TEST_P(DigitalTraces, EachSymbolOnItsTonesRowWhileItSounds) {
  const DigitalCase& c = GetParam();
  const settings::KeyerSettings s = BeaconOf(c);
  const std::int32_t periodMs = digital::PeriodSeconds(c.Mode) * 1000;
  const std::int64_t lengthMs = (digital::TransmissionNs(c.Mode) + 999'999) / 1'000'000;
  // A transmission as the engine logs it: the PTT on at the period's start,
  // the first symbol 1 s later, the PTT off after the last.
  const std::int64_t startMs = periodMs + 1000;
  const std::vector<engine::SimEvent> log = {{periodMs, 0, "ptt on"},
                                             {startMs, 0, "digital start FST4W-300 G4ABC IO91 37 at 1500.00 Hz"},
                                             {startMs + lengthMs, 0, "digital end"},
                                             {startMs + lengthMs, 0, "ptt off"}};
  const Traces traces = TracesFor(s, log, Noon, 2 * periodMs, PreviewMode::Digital);

  settings::SideConfig side;
  // Frames of two periods: the first period's silence before the transmission, the second's after it.
  PreviewOptions options = OptionsFor(s, side, 2 * digital::PeriodSeconds(c.Mode) / 60, std::nullopt);
  options.WidthPx = 1200 + PreviewLayout::PlotLeft + PreviewLayout::RightMargin;
  ASSERT_TRUE(options.DigitalToneHz.has_value());
  const PreviewLayout layout = LayoutPreview(traces, options);
  const Raster image = DrawPreview(traces, options);
  EXPECT_EQ(layout.FramesInAll, 1);

  const std::vector<std::uint8_t> symbols = digital::ChannelSymbols(c.Mode, *s.Digital->Message());
  const digital::DigitalSignal signal(c.Mode, symbols, {.SampleRate = AnalysisRate, .AudioHz = s.Digital->AudioHz()});
  const std::int32_t perSymbol = digital::SamplesPerSymbol(c.Mode);
  const double symbolMs = perSymbol * 1000.0 / digital::SymbolClockRate;
  const double rowHz = layout.SpanHz / (PreviewLayout::BandHeight - 1);
  std::vector<int> toneRows(4, -1);
  for (std::size_t i = 0; i < symbols.size(); i += 7) {
    // The middle half of the symbol: the sound there is the symbol's own tone.
    std::vector<float> heard(static_cast<std::size_t>(perSymbol / 2));
    signal.Render(static_cast<std::int64_t>(i) * perSymbol + perSymbol / 4, heard);
    const testing_support::Sound sound{AnalysisRate, std::vector<double>(heard.begin(), heard.end())};
    const auto hz = testing_support::ZeroCrossingHz(sound, 0, static_cast<std::int64_t>(heard.size()));
    ASSERT_TRUE(hz.has_value());
    EXPECT_NEAR(*hz, signal.ToneHz(symbols[i]), 0.01) << "symbol " << i;

    const auto middleMs = Noon + startMs + static_cast<std::int64_t>(std::llround((static_cast<double>(i) + 0.5) * symbolMs));
    const auto at = layout.Locate(middleMs);
    ASSERT_TRUE(at.has_value()) << "symbol " << i;
    const int row = BrightestRow(image, layout, at->first, at->second);
    EXPECT_NEAR(HzOfRow(layout, at->first, row), *hz, rowHz / 2 + 0.01) << "symbol " << i;
    EXPECT_EQ(row, layout.ToneY(at->first, symbols[i])) << "symbol " << i;
    toneRows[symbols[i]] = row;
  }
  // Up is up: the higher tone on the higher row (rows count downwards), at this scale.
  for (std::size_t tone = 1; tone < 4; ++tone) EXPECT_LE(toneRows[tone], toneRows[tone - 1]) << "tone " << tone;

  // Dark before the first symbol and after the last.
  const auto first = layout.Locate(Noon + startMs);
  const auto last = layout.Locate(Noon + startMs + lengthMs - 1);
  ASSERT_TRUE(first && last);
  EXPECT_FALSE(Dark(image, layout, first->first, first->second));
  EXPECT_TRUE(Dark(image, layout, first->first, first->second - 2));
  EXPECT_FALSE(Dark(image, layout, last->first, last->second));
  EXPECT_TRUE(Dark(image, layout, last->first, last->second + 2));
}

INSTANTIATE_TEST_SUITE_P(Modes, DigitalTraces, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<DigitalCase>& info) { return std::string(info.param.Name); });

// Every symbol in its place: the spans of the four tones tile the
// transmission without a gap, each boundary at the start plus whole symbols,
// and a transmission cut short keeps only the symbols it sent.
TEST(DigitalTraces, SymbolsTileTheTransmission) {
  const std::vector<std::uint8_t> symbols = {0, 1, 1, 3, 2, 2, 2, 0};
  constexpr std::int32_t PerSymbol = 8192;  // 682.67 ms
  Traces traces;
  traces.Tone = {{10'000, 10'000 + 5462}, {200'000, 200'000 + 1000}};
  SplitIntoSymbols(traces, symbols, PerSymbol);
  EXPECT_TRUE(traces.Tone.empty());
  EXPECT_EQ(traces.Symbols[0], (std::vector<Span>{{10'000, 10'683}, {14'779, 15'461}, {200'000, 200'683}}));
  EXPECT_EQ(traces.Symbols[1], (std::vector<Span>{{10'683, 12'048}, {200'683, 201'000}}));
  EXPECT_EQ(traces.Symbols[2], (std::vector<Span>{{12'731, 14'779}}));
  EXPECT_EQ(traces.Symbols[3], (std::vector<Span>{{12'048, 12'731}}));
}

// The engine's own run, through the simulator: each repeat's symbols tile
// its transmission from a period's boundary + 1 s, one period apart.
TEST(DigitalTraces, TheSimulatedRepeatsOnTheirPeriods) {
  settings::KeyerSettings s = BeaconOf(Cases[0]);  // WSPR-2
  s.RepeatCount = 2;
  const Traces traces = SimulateTraces(s, Noon + 30'000, true, 8 * 60'000, PreviewMode::Digital);
  std::vector<Span> all;
  for (const std::vector<Span>& tone : traces.Symbols) all.insert(all.end(), tone.begin(), tone.end());
  std::sort(all.begin(), all.end(), [](const Span& a, const Span& b) { return a.StartMs < b.StartMs; });
  ASSERT_FALSE(all.empty());
  // Joined where one symbol ends and the next begins: the transmissions.
  std::vector<Span> sent{all.front()};
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (all[i].StartMs == sent.back().EndMs)
      sent.back().EndMs = all[i].EndMs;
    else
      sent.push_back(all[i]);
  }
  ASSERT_EQ(sent.size(), 2u);
  for (const Span& t : sent) {
    EXPECT_EQ((t.StartMs - 1000) % 120'000, 0) << "an even minute + 1 s: " << t.StartMs;
    EXPECT_NEAR(static_cast<double>(t.EndMs - t.StartMs), 110'592.0, 1.0);
  }
  EXPECT_EQ(sent[1].StartMs - sent[0].StartMs, 120'000) << "the next period";
}

// Without a message nothing can sound: no trace, and the frames still cover the run.
TEST(DigitalTraces, NoMessageNoTrace) {
  settings::KeyerSettings s = BeaconOf(Cases[0]);
  s.Digital->Call = "G4ABC/P";
  s.Digital->Problems.push_back("vorel.ini [digital] call=G4ABC/P: ...");
  const std::vector<engine::SimEvent> log = {{1000, 0, "digital start WSPR-2 G4ABC/P IO91 37 at 1500.00 Hz"},
                                             {111'000, 0, "digital end"}};
  const Traces traces = TracesFor(s, log, Noon, 120'000, PreviewMode::Digital);
  for (const std::vector<Span>& spans : traces.Symbols) EXPECT_TRUE(spans.empty());
  EXPECT_TRUE(traces.Tone.empty());
  EXPECT_EQ(traces.RunEndMs, Noon + 120'000);
}

}  // namespace
}  // namespace vorel::preview
