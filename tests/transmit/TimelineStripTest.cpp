// The timeline strip under the transmission window's text: its elements are
// the key edges the port then sees, its cursor follows now, and nothing it
// draws changes the window's size.
#include <QCoreApplication>
#include <algorithm>
#include <vector>

#include "transmit/KeyFormFixture.h"

namespace vorel::testing {
namespace {

struct StripCase {
  const char* Name;
  const char* Text;
  std::uint8_t SyncPeriod;
  bool Dfcw;
};

class TimelineStrip : public KeyFormTest, public ::testing::WithParamInterface<StripCase> {
 protected:
  void SetUp() override {
    KeyFormTest::SetUp();
    Run.PortOpen = true;
  }
  // A tick, then what the showing loop has to do (the strip plans from there).
  void TickAndShow() {
    Tick();
    QCoreApplication::processEvents();
  }
};

TEST_P(TimelineStrip, ElementsAreTheKeyEdgesAndTheWindowKeepsItsSize) {
  const StripCase& c = GetParam();
  Settings.Texts[0] = c.Text;
  Settings.DotLengthMs = 1000;
  Settings.RepeatCount = 1;
  Settings.SyncPeriod = c.SyncPeriod;
  Settings.DfcwMode = c.Dfcw;
  Open(0);
  QCoreApplication::processEvents();
  const QSize size = Form.size();
  const QRect strip = Form.Timeline.geometry();
  std::vector<preview::Span> planned;
  int cursorSeen = 0;
  for (int i = 0; i < 20'000 && Form.isVisible(); ++i) {
    TickAndShow();
    ASSERT_EQ(Form.size(), size) << c.Name << " at tick " << i;
    ASSERT_EQ(Form.Timeline.geometry(), strip) << c.Name << " at tick " << i;
    if (planned.empty() && Form.Timeline.HasPlan()) {
      planned = Form.Timeline.Tone();
      planned.insert(planned.end(), Form.Timeline.Shifted().begin(), Form.Timeline.Shifted().end());
      std::sort(planned.begin(), planned.end(), [](const auto& a, const auto& b) { return a.StartMs < b.StartMs; });
    }
    const auto now = Form.Timeline.NowMs();
    if (Form.Timeline.HasPlan() && now && *now >= Form.Timeline.FromMs() && *now <= Form.Timeline.ToMs()) ++cursorSeen;
  }
  ASSERT_FALSE(planned.empty()) << c.Name;
  EXPECT_GT(cursorSeen, 10) << c.Name << ": the cursor at now while the text is sent";

  const std::vector<preview::Span> keyed = KeyedSpans();
  ASSERT_EQ(planned.size(), keyed.size()) << c.Name;
  ExpectSpansNear(planned, keyed, c.Name);
}

const StripCase StripCases[] = {
    {"QrssNow", "TEST", 0, false},
    {"QrssOnTheMinute", "TEST", 1, false},
    {"Dfcw", "ET", 0, true},
};

INSTANTIATE_TEST_SUITE_P(Texts, TimelineStrip, ::testing::ValuesIn(StripCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vorel::testing
