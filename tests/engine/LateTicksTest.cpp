// Late and irregular ticks: what the engine does when a tick misses its mark,
// and around the blocking identifications that make the next tick late.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>
#include <string>

#include "engine/EngineTestSupport.h"

namespace vorel::engine {
namespace {

using namespace testing;

// These ticks come late by so many ms; the others on time.
std::function<std::int64_t(std::int64_t)> Late(std::map<std::int64_t, std::int64_t> late) {
  return [late = std::move(late)](std::int64_t n) {
    const auto it = late.find(n);
    return it == late.end() ? 0 : it->second;
  };
}

const Row EndOfText(std::int64_t at) { return {at, "state StopIdDecision"}; }

struct LateTickCase {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Set;
  std::map<std::int64_t, std::int64_t> LateTicks;  // tick number -> ms late
  Timeline Expected;                               // key and PTT edges and the end of the text, from T
  friend void PrintTo(const LateTickCase& c, std::ostream* os) { *os << c.Name; }
};

// T = 12:00:01.400, the first boundary of a start now at noon; tick 14 is at T + 2.
const LateTickCase LateTickCases[] = {
    {"OnTime",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.Text(1) = "I";
     },
     {},
     {{2, "key on"}, {1002, "key off"}, {2002, "key on"}, {3002, "key off"}, EndOfText(3102)}},
    // The key-up tick of the first dot (tick 24, T + 1002) comes only after
    // the second dot's boundary (T + 2000): it makes up the key-up and the
    // second dot's start together, and the second dot's key-up is on time.
    {"MissedKeyUpLeadIsMadeUp",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.Text(1) = "I";
     },
     {{24, 1100}},
     {{2, "key on"}, {2102, "key off"}, {2102, "key on"}, {3002, "key off"}, EndOfText(3102)}},
    // A tick 3.3 s late finds three boundaries passed (T + 1000, + 2000,
    // + 3000): it makes up A's dash, A's space and N's dash at once; N's dot
    // comes on its own boundary.
    {"EveryPassedBoundaryAtTheLateTick",
     [](settings::KeyerSettings& s) {
       s.DfcwMode = true;
       s.ModeVariant = 1;
       s.DotLengthMs = 1000;
       s.KeyGapMs = 0;
       s.FskNormal = true;  // the dot with the line off, the dash with it on
       s.Text(1) = "AN";
     },
     {{15, 3300}},
     {{2, "key on"},
      {3402, "ptt on"},
      {3402, "key off"},
      {3402, "key on"},
      {4002, "ptt off"},
      {5002, "key off"},
      EndOfText(6002)}},
};

class LateTickTest : public ::testing::TestWithParam<LateTickCase> {};

TEST_P(LateTickTest, EdgesOfTheText) {
  const LateTickCase& c = GetParam();
  EngineRun run;
  c.Set(run.Settings);
  run.Sim().SetTickLateness(Late(c.LateTicks));
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  // From the first element on: the start's PTT is the same in every case.
  Timeline edges;
  for (const Row& r : Only(run.Rows(NoonFirstBoundary, true),
                           {"key on", "key off", "ptt on", "ptt off", "state StopIdDecision"})) {
    if (r.AtMs >= 0 && (edges.empty() || edges.back().What != "state StopIdDecision")) edges.push_back(r);
  }
  EXPECT_EQ(edges, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Engine, LateTickTest, ::testing::ValuesIn(LateTickCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(LateTicksTest, DelayedStartWhoseSecondCameLateStillStarts) {
  EngineRun run;
  run.Settings.Text(1) = "E";
  run.Settings.StartTime = "120001";
  Simulator& sim = run.Sim();
  // No tick inside 12:00:01: tick 10 (12:00:01.002) comes at 12:00:02.002.
  // It makes up the marks of 12:00:01, so the start is today's, its PTT
  // (due at 12:00:01.102) late by 900 ms, and the text keeps its instants.
  sim.SetTickLateness(Late({{10, 1000}}));
  sim.OpenTransmit(false);
  ASSERT_EQ(sim.RunFor(2 * Day), SimEnd::Closed);
  EXPECT_EQ(Only(run.Rows(Noon), {"ptt on", "key on"}), (Timeline{{2002, "ptt on"}, {2502, "key on"}}));
}

TEST(LateTicksTest, SynchronisedStartKeepsItsInstantWhenTheSettlingIsLate) {
  struct Case {
    const char* Name;
    std::map<std::int64_t, std::int64_t> LateTicks;
    std::int64_t FirstKeyOn;  // from noon
  };
  // One-minute synchronisation: the PTT goes on at 12:00:58.002 and the
  // decision falls at 12:00:59.302, in time for 12:01:00. A tick of the
  // settling 800 ms late (12:00:58.502) comes at 12:00:59.302 and makes up
  // the settling's marks: the decision is on its mark and the text keeps
  // its instant.
  const Case cases[] = {
      {"OnTime", {}, Minute + 2},
      {"SettlingTickLate", {{585, 800}}, Minute + 2},
  };
  for (const Case& c : cases) {
    EngineRun run;
    run.Settings.Text(1) = "E";
    run.Settings.SyncPeriod = 1;
    run.Sim().SetTickLateness(Late(c.LateTicks));
    ASSERT_EQ(run.Transmit(), SimEnd::Closed) << c.Name;
    const Timeline keyOn = Only(run.Rows(Noon), {"key on"});
    ASSERT_FALSE(keyOn.empty()) << c.Name;
    EXPECT_EQ(keyOn.front().AtMs, c.FirstKeyOn) << c.Name;
    EXPECT_EQ(Only(run.Rows(Noon), {"ptt on"}), (Timeline{{58'002, "ptt on"}})) << c.Name;
  }
}

TEST(LateTicksTest, AlarmTimeAfterTheEndOfTheTextNeverSounds) {
  // E at 3 s dots counts 12 s but ends at its key-up, 3 s after its start:
  // an alarm 5 s before the computed end (7 s in) never comes, in no repeat.
  EngineRun run;
  run.Settings.DotLengthMs = 3000;
  run.Settings.Text(1) = "E";
  run.Settings.AlarmSeconds = 5;
  run.Settings.RepeatCount = 3;
  run.Settings.RepeatInterval = 1;
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  EXPECT_EQ(Only(run.Rows(), {"key on"}).size(), 3u);
  EXPECT_TRUE(Only(run.Rows(), {"chime"}).empty());
  EXPECT_EQ(run.Sim().State().AlarmCountdown, 0) << "still armed, never reached";
}

TEST(LateTicksTest, DfcwIdentificationsOnTheKeyLineWithTheSidetone) {
  EngineRun run;
  settings::KeyerSettings& s = run.Settings;
  s.DfcwMode = true;
  s.ModeVariant = 1;
  s.DotLengthMs = 1000;
  s.FskNormal = false;  // a dot with the line on, so that the pre-set shows
  s.DfcwTones = true;
  s.DotToneHz = 1000;
  s.DashToneHz = 1200;
  s.SidetoneHz = 800;
  s.Text(1) = "E";
  s.StartId = Id("E", true, 6);
  s.StopId = Id("T", true, 6);
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  // The frequency of the text's first element is set before anything is
  // keyed, and the start identification goes out on it; the stop
  // identification follows the text's end, with the line off. Both sound the
  // sidetone; the text sounds its DFCW tone.
  EXPECT_EQ(run.Rows(Noon), (Timeline{{102, "ptt on"},
                                      {1402, "key on"},
                                      {1402, "tone 800"},
                                      {1602, "key off"},
                                      {1602, "tone off"},
                                      {3202, "key on"},
                                      {3202, "tone 1000"},
                                      {4202, "key off"},
                                      {4202, "tone off"},
                                      {5202, "ptt off"},
                                      {6402, "key on"},
                                      {6402, "tone 800"},
                                      {7002, "key off"},
                                      {7002, "tone off"}}));
}

// A blocking identification holds its tick; the next tick comes at the first
// mark after it, and the pause before the text counts from there.
struct BlockingCase {
  const char* Name;
  std::uint8_t Wpm;
  const char* Text;
  Timeline Keyed;              // from the identification's tick
  std::int64_t TextFirstKeyOn;  // from the identification's tick
};

const BlockingCase BlockingCases[] = {
    // 133 ms dots, 400 ms dashes and spaces: E is 133 + 133 + 400 = 666 ms.
    {"NineWpmE", 9, "E", {{0, "key on"}, {133, "key off"}}, 700 + 900},
    {"NineWpmEE",
     9,
     "EE",
     {{0, "key on"}, {133, "key off"}, {666, "key on"}, {799, "key off"}},
     1400 + 900},
    // 80 ms dots, 240 ms dashes and spaces: TEST is 560 + 400 + 720 + 560 = 2240 ms,
    // S being three times 80 + 80 and the space.
    {"FifteenWpmTest",
     15,
     "TEST",
     {{0, "key on"},
      {240, "key off"},
      {560, "key on"},
      {640, "key off"},
      {960, "key on"},
      {1040, "key off"},
      {1120, "key on"},
      {1200, "key off"},
      {1280, "key on"},
      {1360, "key off"},
      {1680, "key on"},
      {1920, "key off"}},
     2300 + 900},
};

class BlockingIdTest : public ::testing::TestWithParam<BlockingCase> {};

TEST_P(BlockingIdTest, KeyedInOneTickThenTheTextAfterThePause) {
  const BlockingCase& c = GetParam();
  EngineRun run;
  run.Settings.DotLengthMs = 1000;
  run.Settings.Text(1) = "E";
  run.Settings.StartId = Id(c.Text, true, c.Wpm);
  run.Settings.StopId.Wpm = c.Wpm;
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  // The identification's tick is the one at T + 2.
  Timeline keyed = Only(run.Rows(AddMs(NoonFirstBoundary, 2)), {"key on", "key off"});
  ASSERT_EQ(keyed.size(), c.Keyed.size() + 2);
  const Row textOn = keyed[keyed.size() - 2];
  keyed.resize(c.Keyed.size());
  EXPECT_EQ(keyed, c.Keyed);
  EXPECT_EQ(textOn, (Row{c.TextFirstKeyOn, "key on"}));
}

// Every tick from the identification's on comes late: its first element is
// keyed late, and every later edge still comes on its deadline counted from
// the tick's mark, so nothing of the lateness carries into the text.
TEST_P(BlockingIdTest, ALateStartingTickShortensTheFirstElementOnly) {
  const BlockingCase& c = GetParam();
  constexpr std::int64_t LateMs = 37;
  EngineRun run;
  run.Settings.DotLengthMs = 1000;
  run.Settings.Text(1) = "E";
  run.Settings.StartId = Id(c.Text, true, c.Wpm);
  run.Settings.StopId.Wpm = c.Wpm;
  // Tick 14, at T + 2, keys the identification.
  run.Sim().SetTickLateness([](std::int64_t n) { return n >= 14 ? LateMs : 0; });
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  Timeline keyed = Only(run.Rows(AddMs(NoonFirstBoundary, 2)), {"key on", "key off"});
  ASSERT_GE(keyed.size(), c.Keyed.size() + 2);
  const Row textOn = keyed[keyed.size() - 2];
  keyed.resize(c.Keyed.size());
  Timeline expected = c.Keyed;
  expected.front().AtMs = LateMs;
  EXPECT_EQ(keyed, expected);
  EXPECT_EQ(textOn, (Row{c.TextFirstKeyOn + LateMs, "key on"})) << "the text's ticks are late, not a tick later";
}

INSTANTIATE_TEST_SUITE_P(Engine, BlockingIdTest, ::testing::ValuesIn(BlockingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vorel::engine

namespace vorel::engine {
namespace {

using namespace testing;

// Ticks late at random by up to the jitter, as on a loaded machine: every
// mark a late tick passed is made up, so the run switches the same edges and
// goes through the same states as with ticks on time, each late by at most
// the jitter.
struct JitterCase {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Set;
  friend void PrintTo(const JitterCase& c, std::ostream* os) { *os << c.Name; }
};

const JitterCase JitterCases[] = {
    {"Qrss",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.Text(1) = "TT";
     }},
    {"QrssOddDotLength",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1234;
       s.Text(1) = "PARIS";
     }},
    {"DfcwWithGaps",
     [](settings::KeyerSettings& s) {
       s.DfcwMode = true;
       s.ModeVariant = 1;
       s.DotLengthMs = 1500;
       s.KeyGapMs = 200;
       s.Text(1) = "SOS";
     }},
    {"DfcwGapsOmitted",
     [](settings::KeyerSettings& s) {
       s.DfcwMode = true;
       s.DotLengthMs = 1000;
       s.KeyGapMs = 300;
       s.OmitGaps = true;
       s.Text(1) = "AN";
     }},
    {"SlowIdentifications",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.Text(1) = "E";
       s.StartId = Id("DE", true, 5);
       s.StopId = Id("K", true, 5);
     }},
    {"FastIdentifications",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.Text(1) = "E";
       s.StartId = Id("TEST", true, 15);
       s.StopId = Id("K", true, 15);
     }},
    {"Qsk",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 2000;
       s.Text(1) = "E E";
       s.QskMode = 1;
       s.QskTxDelayMs = 300;
       s.QskRxDelayMs = 300;
     }},
    {"SynchronisedStartWithIdentification",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.Text(1) = "TE";
       s.SyncPeriod = 1;
       s.StartId = Id("E", true, 6);
     }},
    {"SynchronisedRepeats",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.Text(1) = "ET";
       s.SyncPeriod = 1;
       s.RepeatCount = 3;
       s.RepeatInterval = 1;
     }},
    {"Fskcw",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.FskcwMode = true;
       s.Text(1) = "EN";
     }},
};

Timeline Edges(const JitterCase& c, std::int64_t jitterMs, std::uint64_t seed) {
  EngineRun run;
  c.Set(run.Settings);
  run.Sim().SetTickJitter(jitterMs, seed);
  EXPECT_EQ(run.Transmit(), SimEnd::Closed);
  // Every line of the log: the edges, the tones and each state passed through.
  return run.Rows(Noon, true);
}

// A machine stopped for hours in the middle of a text (SIGSTOP, a suspend
// of the process): the tick after it makes up every mark, so the text's
// remaining edges come at once and the beacon goes on with its cycle.
TEST(StalledTicks, AStopOfHoursMakesUpItsMarksAndKeepsTheCycle) {
  for (const std::int64_t stallMs : {2 * Hour, 11 * Hour}) {
    const auto edges = [stallMs](bool stalled) {
      EngineRun run;
      run.Settings.DotLengthMs = 1000;
      run.Settings.Text(1) = "EEE";
      run.Settings.RepeatCount = 0;
      run.Settings.RepeatInterval = 10;
      // Tick 20, in the first E's key-down.
      if (stalled) run.Sim().SetTickLateness([stallMs](std::int64_t n) { return n == 20 ? stallMs : 0; });
      EXPECT_EQ(run.Transmit(Noon, stallMs + Hour), SimEnd::Limit);
      return Only(run.Rows(Noon), {"key on", "key off", "ptt on", "ptt off"});
    };
    const Timeline onTime = edges(false);
    const Timeline stalled = edges(true);
    ASSERT_EQ(stalled.size(), onTime.size()) << stallMs;
    const std::int64_t resumed = 2'002 + stallMs;
    for (std::size_t i = 0; i < stalled.size(); ++i) {
      EXPECT_EQ(stalled[i].What, onTime[i].What) << stallMs << ", edge " << i;
      if (onTime[i].AtMs < resumed) EXPECT_LE(stalled[i].AtMs, resumed) << stallMs << ", edge " << i;
      else EXPECT_EQ(stalled[i].AtMs, onTime[i].AtMs) << stallMs << ", edge " << i << " after the stop";
    }
  }
}

class JitteredTicks : public ::testing::TestWithParam<std::tuple<JitterCase, std::int64_t>> {};

TEST_P(JitteredTicks, SameEdgesEachLateByAtMostTheJitter) {
  const auto& [c, jitterMs] = GetParam();
  const Timeline onTime = Edges(c, 0, 1);
  ASSERT_GE(onTime.size(), 4u);
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    const Timeline late = Edges(c, jitterMs, seed);
    ASSERT_EQ(late.size(), onTime.size()) << "seed " << seed;
    for (std::size_t i = 0; i < late.size(); ++i) {
      EXPECT_EQ(late[i].What, onTime[i].What) << "seed " << seed << ", edge " << i;
      const std::int64_t lateMs = late[i].AtMs - onTime[i].AtMs;
      EXPECT_GE(lateMs, 0) << "seed " << seed << ", edge " << i << " " << onTime[i];
      EXPECT_LE(lateMs, jitterMs) << "seed " << seed << ", edge " << i << " " << onTime[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, JitteredTicks,
                         ::testing::Combine(::testing::ValuesIn(JitterCases),
                                            ::testing::Values(0, 1, 50, 99, 100, 101, 300, 999, 1000)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "ms";
                         });

}  // namespace
}  // namespace vorel::engine
