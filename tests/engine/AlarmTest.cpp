// The alarm: three chimes a set time before the computed end of the text.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/EngineTestSupport.h"

namespace vorel::engine {
namespace {

using namespace testing;

Timeline Chimes(const EngineRun& run) { return Only(run.Rows(), {"chime"}); }

// Chimes on the tick after the alarm time is reached, then 10 and 20 ticks
// later; each sounds beside the keying, which goes on meanwhile.
Timeline ChimesFrom(std::int64_t firstTick) {
  return {{firstTick + 100, "chime"}, {firstTick + 1100, "chime"}, {firstTick + 2100, "chime"}};
}

class AlarmTest : public ::testing::Test {
 protected:
  AlarmTest() { run.Settings.DotLengthMs = 1000; }
  EngineRun run;
};

TEST_F(AlarmTest, SoundsTheLeadTimeBeforeTheEnd) {
  run.Settings.Text(1) = std::string(50, 'T');  // 50 x 6 s = 300 s
  run.Settings.AlarmSeconds = 60;
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  EXPECT_EQ(run.Sim().State().AlarmTime, AddMs(NoonFirstBoundary, 240'000));
  EXPECT_EQ(Chimes(run), ChimesFrom(240'002));
}

TEST_F(AlarmTest, LeadTimeBeyondTheTextSoundsAtItsStart) {
  run.Settings.Text(1) = "TTT";
  run.Settings.AlarmSeconds = 999;
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  EXPECT_EQ(Chimes(run), ChimesFrom(2));
}

TEST_F(AlarmTest, OnlyTheFirstOfTheRepeats) {
  run.Settings.Text(1) = "TTT";
  run.Settings.AlarmSeconds = 10;
  run.Settings.RepeatCount = 3;
  run.Settings.RepeatInterval = 1;
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  EXPECT_EQ(Chimes(run), ChimesFrom(8002));
}

TEST_F(AlarmTest, DelayedStartHasNone) {
  run.Settings.Text(1) = "TTT";
  run.Settings.AlarmSeconds = 999;
  run.Settings.StartTime = "120010";
  Simulator& sim = run.Sim();
  sim.OpenTransmit(false);
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::Closed);
  EXPECT_FALSE(Only(run.Rows(), {"key on"}).empty());
  EXPECT_TRUE(Chimes(run).empty());
}

TEST_F(AlarmTest, DelayedQsoStartHasNoneLeftFromTheLineBefore) {
  // The line before is armed and stopped with RX before its text began.
  run.Settings.AlarmSeconds = 999;
  Simulator& sim = run.Sim();
  sim.OpenQso();
  sim.SendQso("TTT");
  sim.RunFor(500);
  sim.Rx();
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::QsoEnded);
  run.Settings.StartTime = "120100";
  sim.SendQso("TTT");
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::QsoEnded);
  EXPECT_FALSE(Only(run.Rows(), {"key on"}).empty());
  EXPECT_TRUE(Chimes(run).empty());
}

TEST_F(AlarmTest, FarAlarmWaitsForItsTime) {
  // 30-minute dots: "TT" counts 360 minutes; two hours before that is 240
  // minutes after the start, before the text ends at the last key-up (270).
  run.Settings.DotLengthMs = 30 * 60'000;
  run.Settings.Text(1) = "TT";
  run.Settings.AlarmSeconds = 7200;
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  EXPECT_EQ(Chimes(run), ChimesFrom(240 * Minute + 2));
}

TEST_F(AlarmTest, QsoAlarmIsTimedFromTheQsoText) {
  // A transmit run of 300 s is cancelled; the QSO text of 18 s that follows
  // must be timed from its own duration.
  run.Settings.Text(1) = std::string(50, 'T');
  run.Settings.AlarmSeconds = 10;
  Simulator& sim = run.Sim();
  sim.OpenTransmit(true);
  sim.Cancel();
  sim.OpenQso();
  sim.SendQso("TTT");
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::QsoEnded);
  EXPECT_EQ(sim.State().TextSeconds, 18);
  EXPECT_EQ(Chimes(run), ChimesFrom(8002));
}

}  // namespace
}  // namespace vorel::engine

namespace vorel::engine {
namespace {

using namespace testing;

// The chime sounds beside the keying: with the alarm or without it, the
// same edges on the same instants.
struct AlarmEdgesCase {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Set;
  std::uint16_t AlarmSeconds;
  friend void PrintTo(const AlarmEdgesCase& c, std::ostream* os) { *os << c.Name; }
};

const AlarmEdgesCase AlarmEdgesCases[] = {
    // A dot due while the chimes sound (12:00:54.202, the second chime at 12:00:52.502 + 1 s).
    {"QrssDotsAtOddLength",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1100;
       s.Text(1) = "EEEEEEEEEEEEEEEE";
     },
     20},
    {"DfcwShortElements",
     [](settings::KeyerSettings& s) {
       s.DfcwMode = true;
       s.DotLengthMs = 300;
       s.KeyGapMs = 100;
       s.Text(1) = "PARIS PARIS";
     },
     999},
    {"QsoLikeFastDots",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 200;
       s.Text(1) = "CQ CQ DE TEST";
     },
     5},
};

class AlarmBesideTheKeying : public ::testing::TestWithParam<AlarmEdgesCase> {};

TEST_P(AlarmBesideTheKeying, TheSameEdgesWithAndWithoutTheAlarm) {
  const AlarmEdgesCase& c = GetParam();
  const auto edges = [&c](std::uint16_t alarmSeconds, std::size_t& chimes) {
    EngineRun run;
    c.Set(run.Settings);
    run.Settings.AlarmSeconds = alarmSeconds;
    EXPECT_EQ(run.Transmit(), SimEnd::Closed);
    chimes = Only(run.Rows(), {"chime"}).size();
    return Only(run.Rows(), {"key on", "key off", "ptt on", "ptt off"});
  };
  std::size_t chimesWith = 0;
  std::size_t chimesWithout = 0;
  const Timeline with = edges(c.AlarmSeconds, chimesWith);
  EXPECT_EQ(chimesWith, 3u);
  EXPECT_EQ(with, edges(0, chimesWithout));
  EXPECT_EQ(chimesWithout, 0u);
}

INSTANTIATE_TEST_SUITE_P(Engine, AlarmBesideTheKeying, ::testing::ValuesIn(AlarmEdgesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vorel::engine
