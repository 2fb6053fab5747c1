// Keying of the text, element by element: QRSS and DFCW timelines.

#include <gtest/gtest.h>

#include <functional>

#include "engine/EngineTestSupport.h"

namespace vorel::engine {
namespace {

using namespace testing;

// The settings of a mode, on top of the defaults.
void Qrss(settings::KeyerSettings& s, std::uint8_t ratio, std::int32_t dotMs) {
  s.DfcwMode = false;
  s.ModeVariant = ratio;
  s.DotLengthMs = dotMs;
}
void Dfcw(settings::KeyerSettings& s, std::uint8_t space, std::int32_t dotMs, std::int32_t gapMs, bool omitGaps) {
  s.DfcwMode = true;
  s.ModeVariant = space;
  s.DotLengthMs = dotMs;
  s.KeyGapMs = gapMs;
  s.OmitGaps = omitGaps;
}

struct ElementCase {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Mode;
  const char* Text;
  const char* Start;   // start command; the first boundary T is 1.4 s later
  Timeline Expected;   // key and PTT edges and the end of the text, from T
};

const Timeline::value_type EndOfText(std::int64_t at) { return {at, "state StopIdDecision"}; }

const ElementCase ElementCases[] = {
    {"QrssRatio3SingleE", [](auto& s) { Qrss(s, 3, 3000); }, "E", "12:00:00",
     // Key down one dot length, up a dot length before the next boundary; the text ends on the next tick.
     {{-1398, "ptt on"}, {2, "key on"}, {3002, "key off"}, EndOfText(3102), {3302, "ptt off"}}},
    {"QrssRatio2SingleT", [](auto& s) { Qrss(s, 2, 1000); }, "T", "12:00:00",
     {{-1398, "ptt on"}, {2, "key on"}, {2002, "key off"}, EndOfText(2102), {2302, "ptt off"}}},
    {"DfcwKeyGapSingleI",
     [](auto& s) {
       Dfcw(s, 1, 10'000, 1000, false);
       s.FskNormal = false;  // dots with the line on, so that its pre-set shows
     },
     "I", "12:00:00",
     {{-1298, "ptt on"}, {2, "key on"}, {10'002, "key off"}, {11'002, "key on"}, {21'002, "key off"},
      {21'102, "ptt off"}, EndOfText(21'102)}},
    {"DfcwOmittedGapsSingleA", [](auto& s) { Dfcw(s, 1, 10'000, 1000, true); }, "A", "12:00:00",
     // The dash follows the dot with the key down, on the other frequency; the final space ends it.
     {{2, "key on"}, {10'002, "ptt on"}, {20'002, "key off"}, {30'002, "ptt off"}, EndOfText(30'002)}},
    {"DfcwHalfSpace", [](auto& s) { Dfcw(s, 0, 1001, 0, false); }, "EE", "12:00:00",
     // The space after the first dot lasts 1001 div 2 = 500 ms: boundary T + 1001 to T + 1501.
     {{2, "key on"}, {1002, "key off"}, {1502, "key on"}, {2502, "key off"}, EndOfText(3002)}},
    {"EmptyText", [](auto& s) { Qrss(s, 3, 1000); }, "", "12:00:00",
     {{-1398, "ptt on"}, EndOfText(2), {202, "ptt off"}}},
    {"TrailingSpacesAreWaitedOut", [](auto& s) { Qrss(s, 3, 1000); }, "E  ", "12:00:00",
     // The dot's pause, E's character space and two space characters: 2 + 2 + 2 + 2 s.
     {{-1398, "ptt on"}, {2, "key on"}, {1002, "key off"}, EndOfText(8002), {8202, "ptt off"}}},
    {"ThirtyMinuteDots", [](auto& s) { Qrss(s, 3, 30 * 60'000); }, "TT", "12:00:00",
     // 90-minute dashes with boundaries 120 minutes apart are keyed for their full length.
     {{-1398, "ptt on"}, {2, "key on"}, {5'400'002, "key off"}, {10'800'002, "key on"}, {16'200'002, "key off"},
      EndOfText(16'200'102), {16'200'302, "ptt off"}}},
    {"FiftyFiveMinuteDot", [](auto& s) { Qrss(s, 3, 55 * 60'000); }, "E", "12:00:00",
     {{-1398, "ptt on"}, {2, "key on"}, {3'300'002, "key off"}, EndOfText(3'300'102), {3'300'302, "ptt off"}}},
};

class ElementTest : public ::testing::TestWithParam<ElementCase> {};

TEST_P(ElementTest, KeysTheTextOnItsBoundaries) {
  const ElementCase& c = GetParam();
  EngineRun run;
  c.Mode(run.Settings);
  run.Settings.Text(1) = c.Text;
  ASSERT_EQ(run.Transmit(Clock(c.Start)), SimEnd::Closed);
  const Timeline edges = Only(run.Rows(AddMs(Clock(c.Start), 1400), true),
                              {"key on", "key off", "ptt on", "ptt off", "state StopIdDecision"});
  EXPECT_EQ(edges, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Engine, ElementTest, ::testing::ValuesIn(ElementCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ElementTest, TextStartedAt235958CrossesMidnight) {
  // First boundary 23:59:58.000; DFCW boundaries 86,398,000 -> 1,000 -> 4,000 -> 7,000 -> 10,000.
  EngineRun run;
  Dfcw(run.Settings, 1, 3000, 0, false);
  run.Settings.Text(1) = "EE";
  ASSERT_EQ(run.Transmit(Clock("23:59:56.600")), SimEnd::Closed);
  const Timeline edges = Only(run.Rows(Clock("23:59:58"), true), {"key on", "key off", "state StopIdDecision"});
  EXPECT_EQ(edges, (Timeline{{2, "key on"}, {3002, "key off"}, {6002, "key on"}, {9002, "key off"},
                             {12'002, "state StopIdDecision"}}));
  std::vector<std::string> texts;
  for (const SimEvent& e : run.Sim().Log().Events()) {
    if (e.Text == "key off") texts.push_back(SimEventLog::Format(e));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"00:00:01.002 key off", "00:00:07.002 key off"}));
}

// A character without a pattern is skipped: the run is the same as without it,
// in every mode and wherever it stands.
struct SkipCase {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Mode;
  const char* With;
  const char* Without;
};

const SkipCase SkipCases[] = {
    {"QrssMiddle", [](auto& s) { Qrss(s, 3, 1000); }, "E#E", "EE"},
    {"QrssFirstAndLast", [](auto& s) { Qrss(s, 3, 1000); }, "#E#", "E"},
    {"QrssOnly", [](auto& s) { Qrss(s, 3, 1000); }, "##", ""},
    {"QrssBeforeWordSpace", [](auto& s) { Qrss(s, 3, 1000); }, "E# #T", "E T"},
    {"DfcwPresetLooksPast", [](auto& s) { Dfcw(s, 1, 2000, 1000, false); }, "TA# #N#", "TA N"},
    {"DfcwOmittedGapsLast", [](auto& s) { Dfcw(s, 2, 2000, 1000, true); }, "IN#", "IN"},
    {"QskBetweenCharacters",
     [](auto& s) {
       Qrss(s, 3, 1000);
       s.QskMode = 2;
       s.QskRxDelayMs = 300;
       s.QskTxDelayMs = 300;
     },
     "E#E", "EE"},
    {"QskBetweenWords",
     [](auto& s) {
       Qrss(s, 3, 1000);
       s.QskMode = 3;
     },
     "E# E", "E E"},
};

class SkipTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipTest, CharacterWithoutPatternTakesNoTime) {
  const SkipCase& c = GetParam();
  EngineRun with, without;
  c.Mode(with.Settings);
  c.Mode(without.Settings);
  with.Settings.Text(1) = c.With;
  without.Settings.Text(1) = c.Without;
  ASSERT_EQ(with.Transmit(), SimEnd::Closed);
  ASSERT_EQ(without.Transmit(), SimEnd::Closed);
  EXPECT_EQ(with.Rows(NoonFirstBoundary, true), without.Rows(NoonFirstBoundary, true));
}

INSTANTIATE_TEST_SUITE_P(Engine, SkipTest, ::testing::ValuesIn(SkipCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ElementTest, SidetoneAndDfcwTonesFollowTheKey) {
  EngineRun qrss;
  Qrss(qrss.Settings, 3, 1000);
  qrss.Settings.SidetoneHz = 800;
  qrss.Settings.Text(1) = "EE";
  ASSERT_EQ(qrss.Transmit(), SimEnd::Closed);
  EXPECT_EQ(Only(qrss.Rows(), {"key on", "key off", "tone 800", "tone off"}),
            (Timeline{{2, "key on"}, {2, "tone 800"}, {1002, "key off"}, {1002, "tone off"},
                      {4002, "key on"}, {4002, "tone 800"}, {5002, "key off"}, {5002, "tone off"}}));

  EngineRun dfcw;
  Dfcw(dfcw.Settings, 1, 1000, 0, false);
  dfcw.Settings.DfcwTones = true;
  dfcw.Settings.Text(1) = "A";
  ASSERT_EQ(dfcw.Transmit(), SimEnd::Closed);
  EXPECT_EQ(Only(dfcw.Rows(), {"key on", "key off", "ptt on", "ptt off", "tone 400", "tone 404", "tone off"}),
            (Timeline{{2, "key on"}, {2, "tone 400"}, {1002, "ptt on"}, {1002, "tone 404"},
                      {2002, "key off"}, {2002, "tone off"}, {3002, "ptt off"}}));
}

TEST(ElementTest, ProgressLabelsShowSentCurrentAndPendingCharacters) {
  EngineRun run;
  Qrss(run.Settings, 3, 1000);
  run.Settings.Text(1) = "CQ";
  Simulator& sim = run.Sim();
  sim.OpenTransmit(true);
  const SimHost& host = sim.Host();
  EXPECT_EQ(host.LabelText(EngineText::Text), "CQ ");
  sim.RunUntil(1402 + 1);  // C's first element
  EXPECT_EQ(host.LabelText(EngineText::Current), "C");
  EXPECT_EQ(host.LabelText(EngineText::Sent), "");
  // C is -.-. : 4 + 2 + 4 + 2 s, then its character space of 2 s; Q starts at 14 s.
  sim.RunUntil(1402 + 14'000 + 1);
  EXPECT_EQ(host.LabelText(EngineText::Current), "CQ");
  EXPECT_EQ(host.LabelText(EngineText::Sent), "C");
  EXPECT_TRUE(host.LabelVisible(EngineText::Sent));
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::Closed);
  EXPECT_EQ(host.LabelText(EngineText::Current), "");
  EXPECT_FALSE(host.LabelVisible(EngineText::Current));
  EXPECT_EQ(host.LabelText(EngineText::Text), "CQ ");
}

}  // namespace
}  // namespace vorel::engine
