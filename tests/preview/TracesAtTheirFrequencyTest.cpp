// Each trace of the picture at the frequency the sound card sends it on:
// the picture's rows read back through its frequency axis against the tone
// rendered from the same run, for shifts up, down, tiny and none.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Simulator.h"
#include "hw/audio/SignalAnalysis.h"
#include "hw/audio/ToneGenerator.h"
#include "preview/PictureRows.h"
#include "preview/PreviewPicture.h"

namespace vorel::preview {
namespace {

constexpr std::int32_t Noon = 12 * 3'600'000;
constexpr std::int64_t PerMs = 48;

struct Shift {
  const char* Name;
  double Hz;
  bool TwoTraces;
};

const Shift Shifts[] = {
    {"FiveUp", 5, true},       {"FiveDown", -5, true}, {"HalfAHertzUp", 0.5, true},
    {"TwoHundredDown", -200, true}, {"None", 0, false},  {"AHundredthUp", 0.01, true},
};

class TracesAtTheirFrequency : public testing::TestWithParam<Shift> {};

TEST_P(TracesAtTheirFrequency, ThePictureAndTheSoundAgree) {
  const Shift& shift = GetParam();
  settings::KeyerSettings s;
  s.DfcwMode = true;
  s.DotLengthMs = 3000;
  s.KeyGapMs = 1000;
  s.SetText(1, "ET");
  engine::Simulator sim(s, Noon);
  sim.OpenTransmit(true);
  sim.RunFor(60'000);
  const std::vector<engine::SimEvent>& events = sim.Log().Events();
  const Traces traces = TracesFromLog(events, Noon, sim.Clock().ElapsedMs(), PreviewMode::Dfcw);
  ASSERT_EQ(traces.Tone.size(), 1u);
  ASSERT_EQ(traces.Shifted.size(), 1u);

  PreviewOptions options;
  options.ToneHz = 1500.25;
  options.ShiftHz = shift.Hz;
  options.WidthPx = 600 + PreviewLayout::PlotLeft + PreviewLayout::RightMargin;
  options.FrameMinutes = 1;
  const PreviewLayout layout = LayoutPreview(traces, options);
  const Raster image = DrawPreview(traces, options);
  EXPECT_EQ(layout.TwoLines, shift.TwoTraces);

  hw::audio::ToneGenerator generator({.SampleRate = 48'000, .ToneHz = options.ToneHz, .ShiftHz = shift.Hz,
                                      .RampMs = 20, .Level = 0.5, .Mode = hw::audio::SignalMode::Dfcw});
  bool key = false;
  bool ptt = false;
  for (const engine::SimEvent& e : events) {
    if (e.Text == "key on" || e.Text == "key off") key = e.Text == "key on";
    else if (e.Text == "ptt on" || e.Text == "ptt off") ptt = e.Text == "ptt on";
    else continue;
    generator.Change({e.ElapsedMs * PerMs, key, ptt});
  }
  std::vector<float> samples(static_cast<std::size_t>(sim.Clock().ElapsedMs() * PerMs));
  generator.Render(samples);
  const testing_support::Sound sound{48'000, std::vector<double>(samples.begin(), samples.end())};

  const double rowHz = layout.SpanHz / (PreviewLayout::BandHeight - 1);
  std::vector<int> rows;
  for (const std::vector<Span>* spans : {&traces.Tone, &traces.Shifted}) {
    const Span& span = spans->front();
    const std::int64_t middle = (span.StartMs + span.EndMs) / 2;
    const auto heard = testing_support::ZeroCrossingHz(sound, (middle - Noon - 1000) * PerMs,
                                                       (middle - Noon + 1000) * PerMs);
    ASSERT_TRUE(heard.has_value());
    const auto at = layout.Locate(middle);
    ASSERT_TRUE(at.has_value());
    const int row = BrightestRow(image, layout, at->first, at->second);
    rows.push_back(row);
    EXPECT_NEAR(HzOfRow(layout, at->first, row), *heard, rowHz / 2 + 0.01)
        << (spans == &traces.Tone ? "the dot" : "the dash") << ", heard at " << *heard << " Hz";
  }
  // Up is up: a shift below draws the dash below the dot, one of 0 on the same row.
  ASSERT_EQ(rows.size(), 2u);
  const int sign = shift.Hz > 0 ? -1 : shift.Hz < 0 ? 1 : 0;  // rows count downwards
  EXPECT_EQ((rows[1] > rows[0]) - (rows[1] < rows[0]), std::abs(shift.Hz) * 10 < rowHz ? 0 : sign);
}

INSTANTIATE_TEST_SUITE_P(Shifts, TracesAtTheirFrequency, testing::ValuesIn(Shifts),
                         [](const testing::TestParamInfo<Shift>& info) { return std::string(info.param.Name); });

// The scale does not follow the shift below the smallest span: 0.5 Hz is a
// tenth of the distance of 5 Hz, as on a grabber.
TEST(TracesAtTheirFrequency, TheScaleStaysWhenTheShiftShrinks) {
  Traces traces;
  traces.TwoLines = true;
  const auto distance = [&traces](double shiftHz) {
    PreviewOptions options;
    options.ShiftHz = shiftHz;
    const PreviewLayout layout = LayoutPreview(traces, options);
    return layout.LineY(0, false) - layout.LineY(0, true);
  };
  EXPECT_EQ(distance(5), 44);
  EXPECT_EQ(distance(-5), -44);
  EXPECT_NEAR(distance(0.5), 4.4, 0.6);
  EXPECT_EQ(distance(0), 0);
}

}  // namespace
}  // namespace vorel::preview
