// The digital beacon's timing against what goes wrong: a step of the clock
// during a transmission and while waiting, a line lost in the middle of one,
// ticks late by any amount.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "engine/DigitalTestSupport.h"
#include "support/Recorders.h"

namespace vorel::engine {
namespace {

using namespace testing;
using digital::DigitalMode;
using vorel::testing::RecordingOutput;
using vorel::testing::SwitchLog;

struct StepCase {
  const char* Name;
  const char* At;         // shown when the clock steps
  std::int64_t DeltaMs;
};

class DigitalClockStepDuring : public ::testing::TestWithParam<StepCase> {};

// WSPR-2 from noon: the first symbol at 12:02:01, the step 30 s into it.
TEST_P(DigitalClockStepDuring, MovesNothingUnderWayAndTheNextStartTakesTheNewClock) {
  const StepCase& c = GetParam();
  DigitalRun run(DigitalSettings(DigitalMode::Wspr2, 2), Noon, "", {{Clock(c.At), c.DeltaMs}});
  run.Sim->OpenTransmit(true);
  run.Sim->RunUntil(2 * Minute + 40'000);
  // The end, 12:03:51.592 on the clock before the step, reads the step later.
  const std::string endsAt = "ends at " + FormatMsTime(AddMs(Clock("12:03:51.592"), c.DeltaMs)) + ")";
  EXPECT_NE(run.Sim->Host().LabelText(EngineText::Status).find(endsAt), std::string::npos)
      << run.Sim->Host().LabelText(EngineText::Status) << " " << endsAt;
  EXPECT_EQ(run.Sim->RunUntil(Hour), SimEnd::Closed);
  const std::vector<UtcEvent> on = run.Events({"key on"});
  const std::vector<UtcEvent> off = run.Events({"key off"});
  ASSERT_EQ(on.size(), 2u);
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(on[0].ElapsedMs, 2 * Minute + 1000);
  EXPECT_EQ(off[0].ElapsedMs - on[0].ElapsedMs, ProtocolLengthMs(DigitalMode::Wspr2)) << "on the monotonic clock";
  EXPECT_EQ(on[1].ShownMs % (2 * Minute), 1000) << "the next start on a boundary of the clock as it reads now";
  EXPECT_GT(on[1].ElapsedMs, off[0].ElapsedMs);
  EXPECT_LE(on[1].ElapsedMs - off[0].ElapsedMs, 2 * Minute + std::max<std::int64_t>(0, -c.DeltaMs));
  EXPECT_EQ(run.Events({"clock stepped"}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, DigitalClockStepDuring,
                         ::testing::Values(StepCase{"ForwardASecond", "12:02:31", 1'000},
                                           StepCase{"BackHalfASecond", "12:02:31", -500},
                                           StepCase{"ForwardAMinute", "12:02:31", 60'000},
                                           StepCase{"BackTwoMinutes", "12:02:31", -2 * Minute},
                                           StepCase{"IntoThePttSecond", "12:02:00.500", 700}),
                         [](const auto& info) { return std::string(info.param.Name); });

class DigitalClockStepWaiting : public ::testing::TestWithParam<StepCase> {};

// FST4W-300 from noon: the start at 12:05:01; the step while it waits.
TEST_P(DigitalClockStepWaiting, TheStartIsAlignedAgainOnTheNewClock) {
  const StepCase& c = GetParam();
  DigitalRun run(DigitalSettings(DigitalMode::Fst4w300), Noon, "", {{Clock(c.At), c.DeltaMs}});
  EXPECT_EQ(run.Start(Hour), SimEnd::Closed);
  const std::vector<UtcEvent> e = run.Events({"ptt on", "key on"});
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].ShownMs % (5 * Minute), 1000);
  EXPECT_GE(e[0].ShownMs % (5 * Minute), 0);
  EXPECT_LT(e[0].ShownMs % (5 * Minute), 100) << "PTT at the boundary's tick";
  // The first start the new clock still leaves its lead for.
  const std::int32_t after = AddMs(Clock(c.At), c.DeltaMs);
  EXPECT_GE(MsUntil(e[1].ShownMs, after), 2000);
  EXPECT_LT(MsUntil(e[1].ShownMs, after), 5 * Minute + 2000);
}

INSTANTIATE_TEST_SUITE_P(Table, DigitalClockStepWaiting,
                         ::testing::Values(StepCase{"ForwardThreeSeconds", "12:01:00", 3'000},
                                           StepCase{"BackThreeSeconds", "12:01:00", -3'000},
                                           StepCase{"OverTheStart", "12:04:00", 2 * Minute},
                                           StepCase{"BackAnHour", "12:04:00", -Hour},
                                           StepCase{"ToJustBeforeTheBoundary", "12:03:00", Minute + 59'500}),
                         [](const auto& info) { return std::string(info.param.Name); });

class DigitalCycleAfterAStep : public ::testing::TestWithParam<StepCase> {};

// WSPR-2 every 3rd period from noon: 12:02:01, 12:08:01, 12:14:01 on the
// clock as it reads; a step between them keeps the cycle on the new clock.
TEST_P(DigitalCycleAfterAStep, EveryNthPeriodStaysOnItsCycle) {
  const StepCase& c = GetParam();
  DigitalRun run(DigitalSettings(DigitalMode::Wspr2, 3, 5), Noon, "", {{Clock(c.At), c.DeltaMs}});
  EXPECT_EQ(run.Start(Hour), SimEnd::Closed);
  const std::vector<UtcEvent> on = run.Events({"key on"});
  ASSERT_EQ(on.size(), 3u);
  EXPECT_EQ(on[0].ShownMs, Clock("12:02:01"));
  EXPECT_EQ(on[1].ShownMs, Clock("12:08:01"));
  EXPECT_EQ(on[2].ShownMs, Clock("12:14:01"));
}

INSTANTIATE_TEST_SUITE_P(Table, DigitalCycleAfterAStep,
                         ::testing::Values(StepCase{"ForwardHalfAMinute", "12:05:00", 30'000},
                                           StepCase{"BackTwoMinutes", "12:05:00", -2 * Minute},
                                           StepCase{"BackASecondDuringIt", "12:03:00", -1'000}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A machine stalled over a boundary comes back after the first symbol's
// instant: that period is not sent late, the next one goes out on time.
TEST(DigitalStall, APeriodThePttCameTooLateForIsLeftAndTheNextSentOnTime) {
  DigitalRun run(DigitalSettings(DigitalMode::Wspr2, 2));
  // The tick of 12:01:59.902 comes only at 12:02:03.402.
  run.Sim->SetTickLateness([](std::int64_t tick) { return tick == 1198 ? std::int64_t{3'500} : std::int64_t{0}; });
  EXPECT_EQ(run.Start(Hour), SimEnd::Closed);
  const std::vector<UtcEvent> on = run.Events({"key on"});
  ASSERT_EQ(on.size(), 1u) << "the stalled start counts, the count is two";
  EXPECT_EQ(on[0].ShownMs, Clock("12:04:01"));
  EXPECT_EQ(run.Events({"ptt on"}).size(), 1u) << "no PTT for the period let pass";
}

struct LostCase {
  const char* Name;
  std::int64_t FailsAtMs;  // from the start at noon
  std::int64_t BackAtMs;
  std::size_t KeyOns;        // first symbols of the whole run
  std::int64_t NextStartMs;  // the first after the failure, elapsed
};

class DigitalLineLost : public ::testing::TestWithParam<LostCase> {};

// WSPR-2, 4 times from noon: the first symbol at 12:02:01, the line lost in
// the middle of the first transmission; it counts as sent.
TEST_P(DigitalLineLost, DropsTheLinesSaysSoAndTheNextPeriodGoesOnOnceTheyAreBack) {
  const LostCase& c = GetParam();
  DigitalRun run(DigitalSettings(DigitalMode::Wspr2, 4));
  SwitchLog log;
  RecordingOutput port(log, "COM1");
  run.Sim->AddOutput(port);
  bool failing = false;
  port.HeldAnswer = [&] { return failing ? hw::LineFailure("/dev/ttyUSB0", EIO) : hw::LineOk(); };
  run.Sim->OpenTransmit(true);
  run.Sim->RunUntil(c.FailsAtMs);
  failing = true;
  run.Sim->RunUntil(c.FailsAtMs + 1000);
  ASSERT_EQ(run.Sim->Host().LostMessages.size(), 1u);
  EXPECT_TRUE(run.Sim->Host().LostWaits);
  EXPECT_FALSE(port.KeyOn || port.PttOn);
  EXPECT_FALSE(run.Sim->Lines().KeyOn() || run.Sim->Lines().PttOn());
  EXPECT_NE(run.Sim->Host().LabelText(EngineText::Status).find("(waiting for COM1)"), std::string::npos)
      << run.Sim->Host().LabelText(EngineText::Status);
  run.Sim->RunUntil(c.BackAtMs);
  failing = false;
  run.Sim->OutputsBack();
  EXPECT_EQ(run.Sim->RunUntil(Hour), SimEnd::Closed);
  const std::vector<UtcEvent> on = run.Events({"key on"});
  ASSERT_EQ(on.size(), c.KeyOns);
  const auto next = std::find_if(on.begin(), on.end(), [&c](const UtcEvent& e) { return e.ElapsedMs > c.FailsAtMs; });
  ASSERT_NE(next, on.end());
  EXPECT_EQ(next->ElapsedMs, c.NextStartMs);
  for (const UtcEvent& e : on) EXPECT_EQ(e.ShownMs % (2 * Minute), 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DigitalLineLost,
    ::testing::Values(LostCase{"BackBeforeTheNextPeriod", 2 * Minute + 40'000, 3 * Minute, 4, 4 * Minute + 1000},
                      // Still lost at the next boundary: that start is skipped and counted.
                      LostCase{"BackAfterTheNextBoundary", 2 * Minute + 40'000, 4 * Minute + 10'000, 3,
                               6 * Minute + 1000},
                      LostCase{"LostWithPttOnly", 2 * Minute + 500, 3 * Minute, 3, 4 * Minute + 1000}),
    [](const auto& info) { return std::string(info.param.Name); });

struct JitterCase {
  DigitalMode Mode;
  std::int64_t JitterMs;
  std::uint64_t Seed;
};

class DigitalJitter : public ::testing::TestWithParam<JitterCase> {};

TEST_P(DigitalJitter, EveryEdgeLateByAtMostTheJitterAndTheSymbolsOnTime) {
  const JitterCase& c = GetParam();
  const auto edges = [&c](std::int64_t jitter) {
    DigitalRun run(DigitalSettings(c.Mode, 3));
    run.Sim->SetTickJitter(jitter, c.Seed);
    run.Start(Day);
    return run.Events({"ptt on", "key on", "key off", "ptt off"});
  };
  const std::vector<UtcEvent> ideal = edges(0);
  const std::vector<UtcEvent> late = edges(c.JitterMs);
  ASSERT_EQ(ideal.size(), 12u);
  ASSERT_EQ(late.size(), ideal.size());
  for (std::size_t i = 0; i < ideal.size(); ++i) {
    EXPECT_EQ(late[i].What, ideal[i].What) << i;
    EXPECT_GE(late[i].ElapsedMs, ideal[i].ElapsedMs) << i << " " << ideal[i].What;
    EXPECT_LE(late[i].ElapsedMs, ideal[i].ElapsedMs + c.JitterMs) << i << " " << ideal[i].What;
    if (ideal[i].What.rfind("key", 0) == 0 && c.JitterMs < 998) {
      EXPECT_EQ(late[i].ElapsedMs, ideal[i].ElapsedMs) << "the symbols on their deadlines: " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DigitalJitter,
                         ::testing::Values(JitterCase{DigitalMode::Wspr2, 100, 1}, JitterCase{DigitalMode::Wspr2, 300, 3},
                                           JitterCase{DigitalMode::Fst4w120, 600, 7},
                                           JitterCase{DigitalMode::Fst4w300, 1000, 2},
                                           JitterCase{DigitalMode::Wspr2, 1000, 11}));

}  // namespace
}  // namespace vorel::engine
