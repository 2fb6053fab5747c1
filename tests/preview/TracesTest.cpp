#include "preview/Traces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace vorel::preview {
namespace {

engine::SimEvent At(std::int64_t ms, const char* text) { return {ms, 0, text}; }

struct LogCase {
  const char* Name;
  PreviewMode Mode;
  std::vector<Span> Tone;
  std::vector<Span> Shifted;
};

// key on 100-200, PTT on 50-400 with the key down again 300-350 while it is on,
// then the key down with the PTT off 500-600, a digital transmission 700-900
// inside the PTT 650-950; the run ends at 1000.
const std::vector<engine::SimEvent> Log{
    At(50, "ptt on"),  At(100, "key on"),  At(200, "key off"), At(250, "tone 800"),
    At(300, "key on"), At(350, "key off"), At(400, "ptt off"), At(500, "key on"),
    At(600, "key off"), At(650, "ptt on"), At(700, "digital start WSPR-2 G4ABC IO91 37 at 1500.00 Hz"),
    At(900, "digital end"), At(950, "ptt off"),
};

TEST(TracesFromLog, EachModeReadsTheLinesItsOwnWay) {
  const LogCase cases[] = {
      {"QRSS: the key alone", PreviewMode::Qrss, {{1100, 1200}, {1300, 1350}, {1500, 1600}}, {}},
      {"DFCW: PTT/DFCW on is the upper frequency", PreviewMode::Dfcw, {{1500, 1600}},
       {{1100, 1200}, {1300, 1350}}},
      {"FSKCW: the key holds the carrier, PTT/DFCW on (the Morse key up) is the upper frequency",
       PreviewMode::Fskcw, {{1500, 1600}}, {{1100, 1200}, {1300, 1350}}},
      {"Digital: from its start to its end, whatever the key and the PTT do", PreviewMode::Digital, {{1700, 1900}},
       {}},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Traces t = TracesFromLog(Log, 1000, 1000, c.Mode);
    EXPECT_EQ(t.Tone, c.Tone);
    EXPECT_EQ(t.Shifted, c.Shifted);
    EXPECT_EQ(t.TwoLines, c.Mode == PreviewMode::Dfcw || c.Mode == PreviewMode::Fskcw);
    EXPECT_EQ(t.RunStartMs, 1000);
    EXPECT_EQ(t.RunEndMs, 2000);
  }
}

TEST(TracesFromLog, ACarrierStillOnIsCutAtTheEndAndMidnightDoesNotWrap) {
  const std::vector<engine::SimEvent> log{{10, 86'399'990, "key on"}, {30, 10, "key off"}, {40, 20, "key on"}};
  const Traces t = TracesFromLog(log, 86'399'980, 100, PreviewMode::Qrss);
  EXPECT_EQ(t.Tone, (std::vector<Span>{{86'399'990, 86'400'010}, {86'400'020, 86'400'080}}));
}

struct RampCase {
  double MsPerColumn;
  std::int32_t RampMs;
};

// The ramp moves the carrier's energy about but keeps all of it: the levels
// of the columns add up to the time the key is down, at every scale.
TEST(ColumnLevels, KeepTheKeyDownTimeAtEveryScaleAndRamp) {
  const std::vector<Span> spans{{1000, 4000}, {5000, 5150}, {6000, 6010}};
  constexpr double KeyDownMs = 3000 + 150 + 10;
  for (const RampCase c : {RampCase{1, 0}, RampCase{1, 20}, RampCase{1, 100}, RampCase{7.5, 20}, RampCase{1000, 20},
                           RampCase{333.3, 5}}) {
    const int columns = static_cast<int>(8000 / c.MsPerColumn) + 1;
    const std::vector<double> levels = ColumnLevels(spans, 0, c.MsPerColumn, columns, c.RampMs);
    const double sum = std::accumulate(levels.begin(), levels.end(), 0.0) * c.MsPerColumn;
    // A span shorter than the ramp never reaches full level, so it loses some.
    const double shortLoss = c.RampMs > 10 ? 10.0 : 0.0;
    EXPECT_NEAR(sum, KeyDownMs, 0.5 + shortLoss) << c.MsPerColumn << " ms/column, ramp " << c.RampMs;
    for (double v : levels) {
      EXPECT_GE(v, 0.0);
      EXPECT_LE(v, 1.0);
    }
  }
}

// At 1 ms a column the ramp's raised cosine shows, centred on each edge as the
// sound card sends it: half way up at the key-on, full half a ramp after it,
// half way down at the key-off, nothing half a ramp after that.
TEST(ColumnLevels, EdgesFollowTheRampAtFineScales) {
  const std::vector<Span> spans{{100, 200}};
  const std::vector<double> v = ColumnLevels(spans, 0, 1, 300, 20);
  EXPECT_EQ(v[89], 0.0);
  EXPECT_NEAR(v[90], 0.5 * (1 - 20 / std::numbers::pi * std::sin(std::numbers::pi / 20)), 1e-9);  // its first ms
  EXPECT_NEAR(v[99] + v[100], 1.0, 0.01);  // symmetric about the key-on
  EXPECT_NEAR(v[110], 1.0, 1e-9);
  EXPECT_NEAR(v[150], 1.0, 1e-9);
  EXPECT_NEAR(v[199] + v[200], 1.0, 0.01);
  EXPECT_EQ(v[210], 0.0);
  for (int i = 90; i < 109; ++i) EXPECT_LT(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i) + 1]);
  for (int i = 190; i < 209; ++i) EXPECT_GT(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i) + 1]);

  // A span shorter than the ramp: the rise and the fall overlap and add up,
  // never above the level it reaches, never below silence.
  const std::vector<double> shortSpan = ColumnLevels(std::vector<Span>{{100, 105}}, 0, 1, 200, 20);
  const double peak = *std::max_element(shortSpan.begin(), shortSpan.end());
  EXPECT_GT(peak, 0.0);
  EXPECT_LT(peak, 0.5);
  EXPECT_NEAR(std::accumulate(shortSpan.begin(), shortSpan.end(), 0.0), 5.0, 1e-9) << "all of its 5 ms";

  // Without a ramp a column is as bright as the fraction of it the key is down.
  const std::vector<double> hard = ColumnLevels(std::vector<Span>{{1250, 3600}}, 0, 1000, 5, 0);
  EXPECT_EQ(hard, (std::vector<double>{0, 0.75, 1, 0.6, 0}));
}

}  // namespace
}  // namespace vorel::preview
