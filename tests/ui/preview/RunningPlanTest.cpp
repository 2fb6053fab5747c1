// The Preview of a running transmission draws what its engine keys: a
// transmission window on a runtime of recorders runs on, and the carrier the
// Preview drew when it was opened is what the port was switched afterwards.
#include <gtest/gtest.h>

#include "transmit/KeyFormFixture.h"
#include "ui/preview/TPreviewForm.h"

namespace vorel::testing {
namespace {

struct RunningCase {
  const char* Name;
  std::uint8_t SyncPeriod;
  std::uint8_t RepeatInterval;
  const char* StartTime;  // empty: started now
  std::int64_t OpenAfterMs;   // the Preview opened this long after the start
  std::int64_t RunOnMs;       // how long the run is followed after it
};

class RunningPlanTest : public KeyFormTest, public ::testing::WithParamInterface<RunningCase> {
 protected:
  ui::TPreviewForm Preview{Settings, Side, Clock};
  void TickFor(std::int64_t ms) {
    for (std::int64_t i = 0; i < ms / 100; ++i) Tick();
  }
};

TEST_P(RunningPlanTest, TheCarrierDrawnIsWhatThePortIsSwitched) {
  const RunningCase& c = GetParam();
  Settings.Texts[0] = "EE";
  Settings.DotLengthMs = 1000;
  Settings.RepeatCount = 0;
  Settings.RepeatInterval = c.RepeatInterval;
  Settings.SyncPeriod = c.SyncPeriod;
  Settings.StartId.Text = "T";
  Settings.StartId.Enabled = true;
  Settings.StartId.Wpm = 6;  // on the ticks
  Settings.StartTime = c.StartTime;
  Open(0, std::string_view(c.StartTime).empty());
  TickFor(c.OpenAfterMs);
  Preview.RunningEngine = [this] { return Runtime.CopyEngine(); };
  Preview.FrameBox.setCurrentIndex(Preview.FrameBox.findData(1));
  Preview.Plan(Runtime.TimeOfDayMs(), Run.StartNow);
  const std::int64_t openedMs = Noon + c.OpenAfterMs;
  const std::vector<preview::Span> drawn = Preview.Traces().Tone;
  ClearCalls();
  TickFor(c.RunOnMs);

  // The key's spans as the port saw them, on the same timeline.
  const std::vector<preview::Span> keyed = KeyedSpans();
  const std::int64_t untilMs = openedMs + c.RunOnMs;
  std::vector<preview::Span> drawnInRun;
  for (const preview::Span& span : drawn)
    if (span.EndMs <= untilMs - 1000) drawnInRun.push_back(span);
  ASSERT_FALSE(keyed.empty()) << c.Name;
  ASSERT_FALSE(drawn.empty()) << c.Name << ": run from " << Preview.Traces().RunStartMs << " to " << Preview.Traces().RunEndMs;
  ASSERT_GE(drawnInRun.size(), keyed.size() - 1) << c.Name;
  ASSERT_LE(drawnInRun.size(), keyed.size()) << c.Name;
  ExpectSpansNear(drawnInRun, keyed, c.Name);

  EXPECT_TRUE(Preview.WarningsLabel.text().startsWith("next start ")) << Preview.WarningsLabel.text().toStdString();
  ASSERT_TRUE(Preview.Layout().Locate(keyed.front().StartMs)) << c.Name << ": the next carrier is in the frames drawn";
}

const RunningCase RunningCases[] = {
    // Opened after the first text, while it waits for its repeat.
    {"SynchronisedEndlessRepeat", 1, 1, "", 70'000, 5 * 60'000},
    {"RepeatWithoutSynchronisation", 0, 1, "", 70'000, 4 * 60'000},
    // 11:00 has passed at noon: tomorrow, 23 hours on.
    {"StartTimePastToday", 0, 0, "110000", 1'000, 23 * 3'600'000 + 2 * 60'000},
};

INSTANTIATE_TEST_SUITE_P(Runs, RunningPlanTest, ::testing::ValuesIn(RunningCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vorel::testing
