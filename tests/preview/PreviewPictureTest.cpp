// The picture's pixels for simulated runs: each column of a trace is as
// bright as the share of its time the carrier is on at that frequency, read
// here millisecond by millisecond from the simulator's log.
#include "preview/PreviewPicture.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/Simulator.h"
#include "preview/PreviewPlan.h"

namespace vorel::preview {
namespace {

constexpr std::int32_t Noon = 12 * 3'600'000;
constexpr std::int64_t MinuteMs = 60'000;

// 600 columns of a frame: a second a column for 10-minute frames.
constexpr int WidthFor600Columns = 600 + PreviewLayout::PlotLeft + PreviewLayout::RightMargin;

struct Picture {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Change;
  PreviewMode Mode;
  std::int32_t StartMs;
  std::int32_t FrameMinutes;
  std::int32_t RampMs;
  double Tolerance;  // of a column's level
  friend void PrintTo(const Picture& p, std::ostream* os) { *os << p.Name; }
};

settings::KeyerSettings Settings(const Picture& p) {
  settings::KeyerSettings s;
  s.DotLengthMs = 3000;
  s.SetText(1, "E");
  p.Change(s);
  return s;
}

// Which frequency carries the signal, as the lines stand: nothing, lower, upper.
int CarrierAt(PreviewMode mode, bool key, bool ptt) {
  switch (mode) {
    case PreviewMode::Qrss: return key ? 1 : 0;
    case PreviewMode::Dfcw: return key ? (ptt ? 2 : 1) : 0;
    case PreviewMode::Fskcw: return key ? (ptt ? 2 : 1) : 0;
    case PreviewMode::Digital: return 0;  // its symbols are DigitalTracesTest's
  }
  return 0;
}

// The carrier at every millisecond of the run's timeline from its start.
std::vector<int> CarrierByMs(const std::vector<engine::SimEvent>& log, PreviewMode mode, std::int64_t lengthMs) {
  std::vector<int> carrier(static_cast<std::size_t>(lengthMs), 0);
  bool key = false;
  bool ptt = false;
  std::size_t next = 0;
  for (std::int64_t t = 0; t < lengthMs; ++t) {
    while (next < log.size() && log[next].ElapsedMs <= t) {
      const std::string& e = log[next++].Text;
      if (e == "key on") key = true;
      if (e == "key off") key = false;
      if (e == "ptt on") ptt = true;
      if (e == "ptt off") ptt = false;
    }
    carrier[static_cast<std::size_t>(t)] = CarrierAt(mode, key, ptt);
  }
  return carrier;
}

double LevelOf(Rgb pixel) {
  return (pixel.R - Background.R) / double(SignalColor(1).R - Background.R);
}

class PreviewPictureTest : public ::testing::TestWithParam<Picture> {
 protected:
  void Draw() {
    const Picture& p = GetParam();
    settings::KeyerSettings s = Settings(p);
    engine::Simulator sim(s, p.StartMs);
    sim.OpenTransmit(true);
    sim.RunFor(6 * 3'600'000);
    Log = sim.Log().Events();
    LengthMs = sim.Clock().ElapsedMs();
    T = TracesFromLog(Log, p.StartMs, LengthMs, p.Mode);
    Options.FrameMinutes = p.FrameMinutes;
    Options.WidthPx = WidthFor600Columns;
    Options.RampMs = p.RampMs;
    Options.MaxFrames = 50;
    Options.Title = "test";
    L = LayoutPreview(T, Options);
    Image = DrawPreview(T, Options);
  }
  // The level drawn in a column of a frame's trace.
  double Level(int frame, bool upper, int column) const {
    return LevelOf(Image.PixelColor(PreviewLayout::PlotLeft + column, L.LineY(frame, upper)));
  }
  // The expected level: the share of the column's milliseconds on that frequency.
  double Expected(int frame, bool upper, int column, const std::vector<int>& carrier) const {
    const std::int64_t from = L.FrameStartMs(frame) + static_cast<std::int64_t>(column * L.MsPerColumn());
    const std::int64_t to = L.FrameStartMs(frame) + static_cast<std::int64_t>((column + 1) * L.MsPerColumn());
    int on = 0;
    for (std::int64_t t = from; t < to; ++t) {
      const std::int64_t i = t - GetParam().StartMs;
      if (i >= 0 && i < LengthMs && carrier[static_cast<std::size_t>(i)] == (upper ? 2 : 1)) ++on;
    }
    return on / double(to - from);
  }

  std::vector<engine::SimEvent> Log;
  std::int64_t LengthMs = 0;
  Traces T;
  PreviewOptions Options;
  PreviewLayout L;
  Raster Image;
};

TEST_P(PreviewPictureTest, EveryColumnIsAsBrightAsTheCarrierOnItsFrequency) {
  Draw();
  const Picture& p = GetParam();
  const std::vector<int> carrier = CarrierByMs(Log, p.Mode, LengthMs);
  ASSERT_EQ(L.PlotWidth, 600);
  ASSERT_GT(L.FramesDrawn, 0);
  EXPECT_EQ(L.FirstFrameMs % (p.FrameMinutes * MinuteMs), 0) << "frames are aligned to the clock";
  EXPECT_LE(L.FirstFrameMs, p.StartMs);
  int lit = 0;
  for (int frame = 0; frame < L.FramesDrawn; ++frame) {
    for (bool upper : {false, true}) {
      if (upper && !L.TwoLines) continue;
      for (int x = 0; x < L.PlotWidth; ++x) {
        const double expected = Expected(frame, upper, x, carrier);
        ASSERT_NEAR(Level(frame, upper, x), expected, p.Tolerance)
            << "frame " << frame << (upper ? " upper" : " lower") << " column " << x;
        if (expected > 0) ++lit;
      }
    }
    // Nothing but the traces inside the band.
    const int top = L.BandTop(frame);
    for (int y = top; y < top + PreviewLayout::BandHeight; ++y) {
      const bool nearTrace = std::abs(y - L.LineY(frame, false)) <= 2 || (L.TwoLines && std::abs(y - L.LineY(frame, true)) <= 2);
      if (nearTrace) continue;
      for (int x = 0; x < L.PlotWidth; x += 7) {
        ASSERT_EQ(Image.PixelColor(PreviewLayout::PlotLeft + x, y), Background) << "frame " << frame << " y " << y;
      }
    }
  }
  EXPECT_GT(lit, 0);
}

// The frame's boundaries: a mark just outside its first and last column, from
// the top of its band to the bottom.
TEST_P(PreviewPictureTest, FrameBoundariesAreMarkedBesideTheFirstAndLastColumn) {
  Draw();
  for (int frame = 0; frame < L.FramesDrawn; ++frame) {
    for (int y = L.BandTop(frame); y < L.BandTop(frame) + PreviewLayout::BandHeight; ++y) {
      ASSERT_EQ(Image.PixelColor(PreviewLayout::PlotLeft - 1, y), FrameMark) << frame;
      ASSERT_EQ(Image.PixelColor(PreviewLayout::PlotLeft + L.PlotWidth, y), FrameMark) << frame;
    }
  }
}

const Picture Pictures[] = {
    {"QrssE", [](settings::KeyerSettings&) {}, PreviewMode::Qrss, Noon, 10, 0, 0.005},
    {"QrssEWithTheRamp", [](settings::KeyerSettings&) {}, PreviewMode::Qrss, Noon, 10, 20, 0.02},
    {"DfcwDotAndDash",
     [](settings::KeyerSettings& s) {
       s.DfcwMode = true;
       s.SetText(1, "ET");
     },
     PreviewMode::Dfcw, Noon, 10, 0, 0.005},
    {"DfcwSwappedFrequencies",
     [](settings::KeyerSettings& s) {
       s.DfcwMode = true;
       s.FskNormal = false;
       s.SetText(1, "ET");
     },
     PreviewMode::Dfcw, Noon, 10, 0, 0.005},
    {"FskcwCarrierThroughTheText",
     [](settings::KeyerSettings& s) {
       s.FskcwMode = true;
       s.SetText(1, "EE");
     },
     PreviewMode::Fskcw, Noon, 10, 0, 0.005},
    {"AcrossOneMinuteFrames", [](settings::KeyerSettings& s) { s.SetText(1, "EEEEEEE"); }, PreviewMode::Qrss,
     Noon + 30'000, 1, 0, 0.005},
    {"StartIdentificationAt12Wpm",
     [](settings::KeyerSettings& s) {
       s.SetText(11, "TEST DE X");
       s.SetText(12, "X");
       s.StartId.Enabled = s.StopId.Enabled = true;
       s.StartId.Wpm = s.StopId.Wpm = 12;
     },
     PreviewMode::Qrss, Noon, 10, 0, 0.005},
    {"IdentificationAt6WpmOnTicks",
     [](settings::KeyerSettings& s) {
       s.SetText(11, "TEST");
       s.StartId.Enabled = true;
     },
     PreviewMode::Qrss, Noon, 1, 0, 0.005},
};

INSTANTIATE_TEST_SUITE_P(Runs, PreviewPictureTest, ::testing::ValuesIn(Pictures),
                         [](const auto& info) { return std::string(info.param.Name); });

// Fixture for single worked pictures.
struct Drawn {
  Traces T;
  PreviewOptions Options;
  PreviewLayout L;
  Raster Image;
  double Level(int frame, bool upper, int column) const {
    return LevelOf(Image.PixelColor(PreviewLayout::PlotLeft + column, L.LineY(frame, upper)));
  }
};

Drawn DrawRun(settings::KeyerSettings s, PreviewMode mode, std::int32_t startMs, std::int32_t rampMs = 0) {
  Drawn d;
  d.T = SimulateTraces(s, startMs, true, 3'600'000, mode);
  d.Options.WidthPx = WidthFor600Columns;
  d.Options.RampMs = rampMs;
  d.L = LayoutPreview(d.T, d.Options);
  d.Image = DrawPreview(d.T, d.Options);
  return d;
}

// E at 3 s dots, started at noon: PTT on at .002, the key down from
// 12:00:01.402 to 12:00:04.402, so columns 1 to 4 (one second each).
TEST(PreviewPicture, QrssEAtThreeSecondDotsLightsColumnsOneToFour) {
  settings::KeyerSettings s;
  s.DotLengthMs = 3000;
  s.SetText(1, "E");
  const Drawn d = DrawRun(s, PreviewMode::Qrss, Noon);
  EXPECT_EQ(d.L.FirstFrameMs, Noon);
  EXPECT_EQ(d.L.FramesDrawn, 1);
  EXPECT_NEAR(d.Level(0, false, 1), 0.598, 0.005);
  EXPECT_NEAR(d.Level(0, false, 2), 1.0, 0.005);
  EXPECT_NEAR(d.Level(0, false, 3), 1.0, 0.005);
  EXPECT_NEAR(d.Level(0, false, 4), 0.402, 0.005);
  for (int x : {0, 5, 6, 300, 599}) EXPECT_EQ(d.Level(0, false, x), 0.0) << x;
}

// DFCW "ET" with FskNormal: the dot with the PTT/DFCW line off (the lower
// frequency), the dash with it on (the upper); each on its own row only.
TEST(PreviewPicture, DfcwDotOnTheLowerRowDashOnTheUpper) {
  settings::KeyerSettings s;
  s.DotLengthMs = 3000;
  s.DfcwMode = true;
  s.SetText(1, "ET");
  const Drawn d = DrawRun(s, PreviewMode::Dfcw, Noon);
  ASSERT_TRUE(d.L.TwoLines);
  ASSERT_EQ(d.T.Tone.size(), 1u);
  ASSERT_EQ(d.T.Shifted.size(), 1u);
  EXPECT_LT(d.T.Tone[0].StartMs, d.T.Shifted[0].StartMs) << "E before T";
  EXPECT_EQ(d.T.Tone[0].EndMs - d.T.Tone[0].StartMs, 3000);
  EXPECT_EQ(d.T.Shifted[0].EndMs - d.T.Shifted[0].StartMs, 3000) << "a DFCW dash is as long as a dot";
  const auto column = [&](std::int64_t ms) { return d.L.Locate(ms)->second; };
  const int dot = column(d.T.Tone[0].StartMs + 1500);
  const int dash = column(d.T.Shifted[0].StartMs + 1500);
  EXPECT_EQ(d.Level(0, false, dot), 1.0);
  EXPECT_EQ(d.Level(0, true, dot), 0.0);
  EXPECT_EQ(d.Level(0, true, dash), 1.0);
  EXPECT_EQ(d.Level(0, false, dash), 0.0);
  EXPECT_GT(d.L.LineY(0, false), d.L.LineY(0, true)) << "frequency up";
}

// FSKCW: from the first element to the end of the last the carrier is on one
// frequency or the other: the marks on the lower, the pause between them shifted up.
TEST(PreviewPicture, FskcwCarrierNeverStopsDuringTheText) {
  settings::KeyerSettings s;
  s.FskcwMode = true;
  s.DotLengthMs = 3000;
  s.SetText(1, "EE");
  const Drawn d = DrawRun(s, PreviewMode::Fskcw, Noon);
  ASSERT_FALSE(d.T.Tone.empty());
  const std::int64_t from = d.T.Tone.front().StartMs;
  const std::int64_t to = std::max(d.T.Tone.back().EndMs, d.T.Shifted.back().EndMs);
  for (std::int64_t ms = from + 1000; ms + 1000 < to; ms += 1000) {
    const int x = d.L.Locate(ms)->second;
    EXPECT_NEAR(d.Level(0, false, x) + d.Level(0, true, x), 1.0, 0.005) << ms;
  }
  EXPECT_EQ(d.T.Tone.size(), 2u) << "the two dots on the mark";
  EXPECT_EQ(d.T.Shifted.size(), 1u) << "the pause between them on the space";
}

// An identification at 12 WPM keys 100 ms dots: at a second a column it is a
// dim trace of partly keyed columns before the text's full-level ones.
TEST(PreviewPicture, IdentificationAtItsSpeedIsADimTraceBeforeTheText) {
  settings::KeyerSettings s;
  s.DotLengthMs = 3000;
  s.SetText(1, "E");
  s.SetText(11, "TEST DE X");
  s.StartId.Enabled = true;
  s.StartId.Wpm = 12;
  const Drawn d = DrawRun(s, PreviewMode::Qrss, Noon);
  const Span text = d.T.Tone.back();
  ASSERT_EQ(text.EndMs - text.StartMs, 3000) << "the E comes last";
  const int textColumn = d.L.Locate(text.StartMs)->second;
  int dim = 0;
  for (int x = 0; x < textColumn; ++x) {
    const double level = d.Level(0, false, x);
    EXPECT_LT(level, 0.95) << x;
    if (level > 0.05) ++dim;
  }
  EXPECT_GE(dim, 5) << "TEST DE X at 12 WPM keys for some 9 s";
  EXPECT_EQ(d.Level(0, false, textColumn + 1), 1.0);
}

TEST(PreviewPicture, CursorMarksNowInItsFrame) {
  settings::KeyerSettings s;
  s.SetText(1, "EEEEEEEEEEEEEEEEEEEE");
  s.DotLengthMs = 10'000;  // 80 dot lengths: 13'20" over two frames
  Drawn d = DrawRun(s, PreviewMode::Qrss, Noon);
  ASSERT_EQ(d.L.FramesDrawn, 2);
  d.Options.NowMs = Noon + 12 * MinuteMs + 30'000;  // 12:12:30: frame 2, column 150
  const Raster image = DrawPreview(d.T, d.Options);
  const auto at = d.L.Locate(*d.Options.NowMs);
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, std::pair(1, 150));
  EXPECT_EQ(image.PixelColor(PreviewLayout::PlotLeft + 150, d.L.BandTop(1) + 5), CursorColor);
  EXPECT_EQ(image.PixelColor(PreviewLayout::PlotLeft + 150, d.L.BandTop(0) + 5), Background);
  EXPECT_EQ(d.Image.PixelColor(PreviewLayout::PlotLeft + 150, d.L.BandTop(1) + 5), Background) << "no cursor unless asked";
}

TEST(PreviewPicture, FramesBeyondTheLimitAreCountedNotDrawn) {
  settings::KeyerSettings s;
  s.SetText(1, "E");
  s.DotLengthMs = 3000;
  s.RepeatCount = 0;
  s.RepeatInterval = 10;
  PreviewOptions options;
  options.MaxFrames = 3;
  const Traces t = SimulateTraces(s, Noon, true, 3'600'000, PreviewMode::Qrss);
  const PreviewLayout l = LayoutPreview(t, options);
  EXPECT_EQ(l.FramesInAll, 6);
  EXPECT_EQ(l.FramesDrawn, 3);
  EXPECT_EQ(DrawPreview(t, options).Height(), l.Height);
  options.Warnings = {"one", "two"};
  EXPECT_EQ(LayoutPreview(t, options).HeaderHeight, l.HeaderHeight + 2 * PreviewLayout::LineHeight);
}

}  // namespace
}  // namespace vorel::preview
