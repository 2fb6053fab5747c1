// QSO transmissions and the transmitter test as the engine runs them.

#include <gtest/gtest.h>

#include "engine/EngineTestSupport.h"

namespace vorel::engine {
namespace {

using namespace testing;

// The simulator works on this s itself, not on a copy: a start time set after OpenQso still counts
// for the next SendQso, and the tests read back from s what the run has cleared.
class QsoTest : public ::testing::Test {
 protected:
  QsoTest() {
    s.DotLengthMs = 5000;
    s.Text(1) = "CQ";
  }
  settings::KeyerSettings s;
};

TEST_F(QsoTest, OneTransmissionAtTheQsoDotLengthThenBackToEditing) {
  Simulator sim(s, Noon);
  sim.OpenQso();
  EXPECT_EQ(sim.Host().Caption(), "Vorel (V3.17) : QSO mode (QRSS : 5 s dot)");
  EXPECT_EQ(sim.State().TxText, "CQ");
  // Differs from the 5 s setting on purpose: the key-up at 2002 and the caption can only come from
  // this field, and the setting must still be 5000 afterwards.
  sim.State().QsoDotMs = 2000;  // the speed field, not the setting
  // The blanks show the trimming: those in front go, and a single one stays behind the text, as
  // the label's "E " shows.
  sim.SendQso("  E  ");
  EXPECT_EQ(sim.Host().Caption(), "Vorel (V3.17) : QSO mode (QRSS : 2 s dot) started at 12:00:00");
  EXPECT_EQ(sim.Host().LabelText(EngineText::Text), "E ");
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::QsoEnded);
  EXPECT_EQ(RowsFrom(sim.Log(), NoonFirstBoundary),
            (Timeline{{-1398, "ptt on"}, {2, "key on"}, {2002, "key off"}, {2302, "ptt off"}}));
  // The end of a QSO transmission is not the end of the session: the engine is idle with its key
  // timer stopped, but nothing is closed, so another SendQso can follow.
  EXPECT_EQ(sim.State().EngineState, EngineState::Idle);
  EXPECT_FALSE(sim.State().QsoTransmitting);
  EXPECT_EQ(s.DotLengthMs, 5000);
  EXPECT_EQ(s.StartTime, "");
  EXPECT_EQ(sim.Host().LabelText(EngineText::Text), "");
  EXPECT_FALSE(sim.Host().KeyTimerEnabled());
  EXPECT_TRUE(sim.Host().ShowTimerEnabled());
  EXPECT_FALSE(sim.Host().Closed());
}

TEST_F(QsoTest, DfcwCaption) {
  s.DfcwMode = true;
  s.ModeVariant = 1;
  Simulator sim(s, Noon);
  sim.OpenQso();
  EXPECT_EQ(sim.Host().Caption(), "Vorel (V3.17) : QSO mode (DFCW : 5 s dot)");
}

TEST_F(QsoTest, RxDropsTheKeyAtOnceAndThePttAtTheNextTick) {
  // Also with the port not held: a parallel port's lines switch all the same.
  for (const bool portOpen : {true, false}) {
    Simulator sim(s, Noon);
    sim.Run().PortOpen = portOpen;
    sim.OpenQso();
    sim.SendQso("TTT");
    // Counted from noon, so 1050 ms after the first boundary and between the ticks at 1002 and
    // 1102. The key-up at 1050 is therefore made by Rx itself, the PTT-off by the tick after it. A
    // dash of three 5 s dots would have lasted until 15'002.
    sim.RunUntil(1400 + 1050);  // inside the first dash
    sim.Rx();
    ASSERT_EQ(sim.RunFor(Hour), SimEnd::QsoEnded);
    EXPECT_EQ(RowsFrom(sim.Log(), NoonFirstBoundary),
              (Timeline{{-1398, "ptt on"}, {2, "key on"}, {1050, "key off"}, {1102, "ptt off"}}))
        << portOpen;
    EXPECT_FALSE(sim.State().QsoTransmitting);
  }
}

TEST_F(QsoTest, StartTimeAppliesToOneTransmission) {
  Simulator sim(s, Noon);
  sim.OpenQso();
  s.StartTime = "120010";
  sim.SendQso("E");
  EXPECT_EQ(sim.Host().LabelText(EngineText::Text), "transmission will start at 12:00:10");
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::QsoEnded);
  EXPECT_EQ(sim.Host().Caption(), "Vorel (V3.17) : QSO mode (QRSS : 5 s dot) started at 12:00:10");
  // The first transmission has used up the start time; were it still set, the second SendQso would
  // wait for 12:00:10 of the next day.
  EXPECT_EQ(s.StartTime, "");
  const std::int64_t next = sim.Clock().ElapsedMs();
  sim.SendQso("E");  // at once now
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::QsoEnded);
  const Timeline pttOn = Only(RowsFrom(sim.Log(), Noon), {"ptt on"});
  ASSERT_EQ(pttOn.size(), 2u);
  // The first tick inside 12:00:10 is at 10'002, and the PTT follows one tick later.
  EXPECT_EQ(pttOn[0].AtMs, 10'102);
  EXPECT_LE(pttOn[1].AtMs - next, 100);  // the next tick
}

TEST_F(QsoTest, CancelledEndlessRunLeavesNoRepeatBehind) {
  s.RepeatCount = 0;
  s.RepeatInterval = 1;
  s.Text(1) = "E";
  Simulator sim(s, Noon);
  sim.OpenTransmit(true);
  // Ten seconds are enough for the 5 s dot to end at about 6.4 s, so the cancel falls in the wait
  // for the repeat a minute after the start.
  sim.RunFor(10'000);
  sim.Cancel();
  // The leftover flag is the condition under test: without it the single QSO transmission below
  // would prove nothing.
  ASSERT_TRUE(sim.State().RepeatPending);
  sim.OpenQso();
  sim.SendQso("E");
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::QsoEnded);
  EXPECT_EQ(Only(RowsFrom(sim.Log(), Noon), {"ptt on"}).size(), 2u);  // the cancelled run's and the QSO's

  // The same for the held carrier's last identification.
  s.StopId = Id("E", true, 6);
  s.RepeatCount = 0;
  sim.OpenTransmit(true);
  sim.RunFor(10'000);
  sim.Cancel();
  ASSERT_TRUE(sim.State().RepeatPending);
  s.RepeatCount = 1;
  sim.OpenTest();
  sim.PushKey();
  // Closed within the hour means that the test ended after its last identification, with the old
  // endless repeat not taken up again.
  EXPECT_EQ(sim.RunFor(Hour), SimEnd::Closed);
}

}  // namespace
}  // namespace vorel::engine
