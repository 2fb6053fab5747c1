// QSK: the PTT released in the pauses of a QRSS text.

#include <gtest/gtest.h>

#include "engine/EngineTestSupport.h"

namespace vorel::engine {
namespace {

using namespace testing;

struct QskCase {
  const char* Name;
  std::uint8_t QskMode;
  std::int32_t DotMs;
  std::int32_t DelayMs;  // both delays
  const char* Text;
  Timeline Expected;     // from T = 12:00:01.400
};

const QskCase QskCases[] = {
    // Dot 1 lengthened by the transmit delay; PTT off three ticks after its
    // key-up; PTT on 300 ms before dot 2 is due, dot 2 four ticks later.
    {"BetweenElements", 1, 3000, 300, "I",
     {{-1398, "ptt on"}, {2, "key on"}, {3302, "key off"}, {3602, "ptt off"}, {6002, "ptt on"},
      {6402, "key on"}, {9302, "key off"}, {9602, "ptt off"}}},
    // Released only between the characters, the phase put off over the character space.
    {"BetweenCharacters", 2, 3000, 300, "EE",
     {{-1398, "ptt on"}, {2, "key on"}, {3302, "key off"}, {3602, "ptt off"}, {12'002, "ptt on"},
      {12'402, "key on"}, {15'302, "key off"}, {15'602, "ptt off"}}},
    // Released only at the word space.
    {"BetweenWords", 3, 1000, 300, "EE E",
     {{-1398, "ptt on"}, {2, "key on"}, {1302, "key off"}, {4302, "key on"}, {5602, "key off"},
      {5902, "ptt off"}, {10'302, "ptt on"}, {10'702, "key on"}, {11'602, "key off"}, {11'902, "ptt off"}}},
    // Delays 0: PTT off on the key-up tick, on again one tick before the next element.
    {"ZeroDelays", 1, 1000, 0, "I",
     {{-1398, "ptt on"}, {2, "key on"}, {1002, "key off"}, {1002, "ptt off"}, {2002, "ptt on"},
      {2102, "key on"}, {3002, "key off"}, {3302, "ptt off"}}},
};

class QskTimelineTest : public ::testing::TestWithParam<QskCase> {};

TEST_P(QskTimelineTest, PttFollowsThePauses) {
  const QskCase& c = GetParam();
  EngineRun run;
  run.Settings.DotLengthMs = c.DotMs;
  run.Settings.QskMode = c.QskMode;
  run.Settings.QskRxDelayMs = c.DelayMs;
  run.Settings.QskTxDelayMs = c.DelayMs;
  run.Settings.Text(1) = c.Text;
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  EXPECT_EQ(run.Rows(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Engine, QskTimelineTest, ::testing::ValuesIn(QskCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(QskTest, DfcwIgnoresQsk) {
  for (std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
    EngineRun plain, qsk;
    for (EngineRun* r : {&plain, &qsk}) {
      r->Settings.DfcwMode = true;
      r->Settings.ModeVariant = 1;
      r->Settings.DotLengthMs = 2000;
      r->Settings.KeyGapMs = 1000;
      r->Settings.Text(1) = "AB C";
    }
    qsk.Settings.QskMode = mode;
    qsk.Settings.QskTxDelayMs = 300;
    qsk.Settings.QskRxDelayMs = 300;
    ASSERT_EQ(plain.Transmit(), SimEnd::Closed);
    ASSERT_EQ(qsk.Transmit(), SimEnd::Closed);
    EXPECT_EQ(qsk.Rows(NoonFirstBoundary, true), plain.Rows(NoonFirstBoundary, true)) << int{mode};
  }
}

TEST(QskTest, PendingReleaseNeverCutsTheNextElement) {
  // Receive and transmit delays of 1 s each do not fit into a 1 s pause: the
  // PTT-off still counting down when the PTT is raised again must not happen.
  EngineRun run;
  run.Settings.DotLengthMs = 1000;
  run.Settings.QskMode = 1;
  run.Settings.QskRxDelayMs = 1000;
  run.Settings.QskTxDelayMs = 1000;
  run.Settings.Text(1) = "SOS";
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  bool ptt = false;
  int keyed = 0;
  for (const Row& r : run.Rows()) {
    if (r.What == "ptt on") ptt = true;
    if (r.What == "ptt off") ptt = false;
    if (r.What == "key on") {
      ++keyed;
      EXPECT_TRUE(ptt) << "element keyed with the PTT off at " << r.AtMs;
    }
  }
  EXPECT_EQ(keyed, 9);
  // Inside the characters the PTT stays on (raised again before its pending
  // release came due); the longer pauses between them still release it.
  EXPECT_EQ(Only(run.Rows(), {"ptt on", "ptt off"}),
            (Timeline{{-1398, "ptt on"}, {7002, "ptt off"}, {8002, "ptt on"}, {21'002, "ptt off"},
                      {22'002, "ptt on"}, {28'302, "ptt off"}}));
}

}  // namespace
}  // namespace vorel::engine
