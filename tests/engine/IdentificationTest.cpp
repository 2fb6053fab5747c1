// Start and stop identifications: tick by tick at 6 WPM, in one blocking send above.

#include <gtest/gtest.h>

#include "engine/EngineTestSupport.h"

namespace vorel::engine {
namespace {

using namespace testing;

// The n-th tick of the identification, from T = 12:00:01.400 (the tick at T + 2 is tick 1).
constexpr std::int64_t Tick(int n) { return 2 + (n - 1) * 100; }
// The same instant as elapsed time of a run started at noon.
constexpr std::int64_t ElapsedAtTick(int n) { return 1400 + Tick(n); }

// Each test starts from a text of one E with a 1000 ms dot, so the text's element stands out in a
// timeline from the identification's, which last 100 to 300 ms.
class IdentificationTest : public ::testing::Test {
 protected:
  IdentificationTest() {
    run.Settings.DotLengthMs = 1000;
    run.Settings.Text(1) = "E";
  }
  // Enables the start identification and gives StopId the same speed, while StopId's text and
  // enabled flag stay as they were.
  void StartId(const char* text, std::uint8_t wpm) {
    run.Settings.StartId = Id(text, true, wpm);
    run.Settings.StopId.Wpm = wpm;
  }
  EngineRun run;
};

TEST_F(IdentificationTest, SixWpmKeysTickByTickThenTenSilentTicks) {
  // At 6 WPM a dot lasts 200 ms, which is two ticks: E goes on at T + 2 and off at T + 202, and
  // the text follows at T + 1802.
  StartId("E", 6);
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  // Key on during ticks 1-2, off during 3-8; tick 9 finds it finished and
  // counts the pause from 10 to 9, tick 18 to 0; the text starts on tick 19.
  EXPECT_EQ(Only(run.Rows(NoonFirstBoundary, true), {"key on", "key off", "state Transmitting"}),
            (Timeline{{Tick(1), "key on"}, {Tick(3), "key off"}, {Tick(18), "state Transmitting"},
                      {Tick(19), "key on"}, {Tick(19) + 1000, "key off"}}));
}

TEST_F(IdentificationTest, TwelveWpmIsOneBlockingSendWithTheTimerOff) {
  StartId("TEST", 12);
  run.Settings.SidetoneHz = 800;
  std::vector<bool> timerDuringWaits;
  Simulator& sim = run.Sim();
  // The hook runs inside the waits of the blocking send, the one place where the timer can be
  // sampled before Transmit returns.
  sim.Host().DuringWait = [&] { timerDuringWaits.push_back(sim.Host().KeyTimerEnabled()); };
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  // T 300 on, 100 off, 300 space; E 100, 100, 300; S three times 100 + 100,
  // then 300; T 700: 2800 ms from tick 1. The pause's other 9 ticks follow.
  const std::int64_t t1 = Tick(1);
  EXPECT_EQ(Only(run.Rows(NoonFirstBoundary, true), {"key on", "key off", "state Transmitting"}),
            (Timeline{{t1, "key on"}, {t1 + 300, "key off"}, {t1 + 700, "key on"}, {t1 + 800, "key off"},
                      {t1 + 1200, "key on"}, {t1 + 1300, "key off"}, {t1 + 1400, "key on"}, {t1 + 1500, "key off"},
                      {t1 + 1600, "key on"}, {t1 + 1700, "key off"}, {t1 + 2100, "key on"}, {t1 + 2400, "key off"},
                      {t1 + 2800 + 900, "state Transmitting"}, {t1 + 2800 + 1000, "key on"},
                      {t1 + 2800 + 2000, "key off"}}));
  // The sidetone follows the key.
  Timeline keys = Only(run.Rows(), {"key on", "key off"});
  Timeline tones = Only(run.Rows(), {"tone 800", "tone off"});
  // Renaming the tone rows to key rows lets the two timelines be compared whole, so every tone
  // edge must match a key edge in order and in time.
  for (Row& r : tones) r.What = r.What == "tone off" ? "key off" : "key on";
  EXPECT_EQ(tones, keys);
  // Without this check an empty vector would satisfy the count of zero below even if no wait had
  // been observed.
  ASSERT_FALSE(timerDuringWaits.empty());
  EXPECT_EQ(std::count(timerDuringWaits.begin(), timerDuringWaits.end(), true), 0);
}

TEST_F(IdentificationTest, EmptyTextStillPausesTenTicks) {
  for (std::uint8_t wpm : {std::uint8_t{6}, std::uint8_t{12}}) {
    // A fresh run for each speed keeps the rows of the 6 WPM pass out of the 12 WPM one; the
    // fixture's own run stays unused.
    EngineRun r;
    r.Settings.Text(1) = "E";
    r.Settings.StartId = Id("", true, wpm);
    ASSERT_EQ(r.Transmit(), SimEnd::Closed);
    // With nothing to key, the pause begins on tick 1: tick 10 (T + 902) ends it and tick 11 (T +
    // 1002) keys the text, at either speed.
    EXPECT_EQ(Only(r.Rows(NoonFirstBoundary, true), {"key on", "state Transmitting"}),
              (Timeline{{Tick(10), "state Transmitting"}, {Tick(11), "key on"}}))
        << int{wpm};
  }
}

TEST_F(IdentificationTest, StopIdFollowsTenSilentTicksThenStops) {
  run.Settings.StopId = Id("E", true, 6);
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  // SendingId begins at 1202 and the ten silent ticks are 1302 to 2202, so E is keyed at 2302. Its
  // 200 ms dot and 600 ms space lead to Stopping at 3102, and the PTT drops one tick later.
  EXPECT_EQ(Only(run.Rows(NoonFirstBoundary, true),
                 {"key on", "key off", "ptt off", "state StopIdDecision", "state SendingId", "state Stopping"}),
            (Timeline{{2, "key on"}, {1002, "key off"}, {1102, "state StopIdDecision"}, {1202, "state SendingId"},
                      {2302, "key on"}, {2502, "key off"}, {3102, "state Stopping"}, {3202, "ptt off"}}));
}

TEST_F(IdentificationTest, CancelDuringBlockingSendKeysNothingMore) {
  StartId("TEST", 12);
  Simulator& sim = run.Sim();
  // The clock counts from noon and the rows from T, hence the 1400 ms in ElapsedAtTick: 1402 + 800
  // = 2202 elapsed is T + 802 in the timeline.
  const std::int64_t cancelAt = ElapsedAtTick(1) + 800;  // E's dot is on
  sim.Host().DuringWait = [&] {
    // Cancel is called from within the send itself; the Closed check keeps later waits from
    // cancelling again.
    if (sim.Clock().ElapsedMs() >= cancelAt && !sim.Host().Closed()) sim.Cancel();
  };
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  const std::int64_t t1 = Tick(1);
  // Key and PTT go off in the same instant, and neither the S and T still to come nor the text's E
  // appears.
  EXPECT_EQ(Only(run.Rows(), {"key on", "key off", "ptt off"}),
            (Timeline{{t1, "key on"}, {t1 + 300, "key off"}, {t1 + 700, "key on"}, {t1 + 800, "key off"},
                      {t1 + 800, "ptt off"}}));
  EXPECT_FALSE(sim.Host().KeyTimerEnabled());
}

TEST_F(IdentificationTest, RxDuringBlockingSendStopsAtTheNextTick) {
  StartId("TEST", 12);
  Simulator& sim = run.Sim();
  sim.SetLogStates(true);
  sim.OpenQso();
  const std::int64_t rxAt = ElapsedAtTick(1) + 800;
  sim.Host().DuringWait = [&] {
    // The state check confines the call to waits within the identification.
    if (sim.Clock().ElapsedMs() >= rxAt && sim.State().EngineState == EngineState::SendingId) sim.Rx();
  };
  sim.SendQso("E");
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::QsoEnded);
  const std::int64_t t1 = Tick(1);
  // Unlike a cancel, the PTT outlasts the key here: the key goes off at T + 802 and the PTT at T +
  // 902, which is tick 10.
  EXPECT_EQ(Only(run.Rows(), {"key on", "key off", "ptt on", "ptt off"}),
            (Timeline{{-1398, "ptt on"}, {t1, "key on"}, {t1 + 300, "key off"}, {t1 + 700, "key on"},
                      {t1 + 800, "key off"}, {t1 + 900, "ptt off"}}));
  EXPECT_EQ(sim.State().EngineState, EngineState::Idle);
  EXPECT_FALSE(sim.State().QsoTransmitting);
}

// Held test carrier with the periodic stop identification.
class CarrierTest : public ::testing::Test {
 protected:
  // The stop identification is E at 6 WPM, 800 ms with its space, due twice at one-minute
  // intervals; single tests change these settings before they build their simulator.
  CarrierTest() {
    s.StopId = Id("E", true, 6);
    s.StartId.Wpm = 6;
    s.RepeatCount = 2;
    s.RepeatInterval = 1;
    s.SidetoneHz = 800;
  }
  // Leaves the reason the run ended in the member end, and takes the simulator from the caller so
  // that a test can install hooks before it and read the clock and state after it.
  std::vector<std::string> Run(Simulator& sim, std::int64_t limit) {
    sim.OpenTest();
    sim.PushKey();
    end = sim.RunFor(limit);
    std::vector<std::string> lines;
    for (const SimEvent& e : sim.Log().Events()) lines.push_back(SimEventLog::Format(e));
    return lines;
  }
  settings::KeyerSettings s;
  SimEnd end = SimEnd::Limit;
};

TEST_F(CarrierTest, CountedIdentificationsThenTheWindowCloses) {
  Simulator sim(s, Noon);
  // Key up after a minute, stop ID after the silent ticks, key down again; a
  // minute after that the key goes up for good, the ID once more, the end.
  EXPECT_EQ(Run(sim, Hour), (std::vector<std::string>{
                                "12:00:00.000 key on", "12:00:00.000 tone 800",
                                "12:01:00.002 key off", "12:01:00.002 tone off",
                                "12:01:01.202 key on", "12:01:01.202 tone 800",
                                "12:01:01.402 key off", "12:01:01.402 tone off",
                                "12:01:02.002 key on", "12:01:02.002 tone 800",
                                "12:02:02.102 key off", "12:02:02.102 tone off",
                                "12:02:03.302 key on", "12:02:03.302 tone 800",
                                "12:02:03.502 key off", "12:02:03.502 tone off",
                            }));
  EXPECT_EQ(end, SimEnd::Closed);
  // The end leaves no line in the log, so the clock shows it: the last identification starts at
  // 12:02:03.302, takes 800 ms, and the run closes one tick later.
  EXPECT_EQ(sim.Clock().TimeOfDayMs(), Clock("12:02:04.202"));
}

TEST_F(CarrierTest, IntervalZeroWaitsAMinuteLikeIntervalOne) {
  Simulator one(s, Noon);
  const auto withOne = Run(one, Hour);
  // Changed after the first run, so the interval is the one setting that differs and the formatted
  // logs must agree to the millisecond.
  s.RepeatInterval = 0;
  Simulator zero(s, Noon);
  EXPECT_EQ(Run(zero, Hour), withOne);
}

TEST_F(CarrierTest, SecondPushChangesNothing) {
  Simulator sim(s, Noon);
  sim.OpenTest();
  sim.PushKey();
  sim.RunFor(30'000);
  sim.PushKey();  // must not restart the interval
  // This reaches 61,000 ms: past the key-up due at 60,002, short of the identification at 61,202,
  // and well before the 90 s at which a restarted interval would end.
  sim.RunFor(31'000);
  EXPECT_EQ(Only(RowsFrom(sim.Log(), Noon), {"key off"}), (Timeline{{60'002, "key off"}}));
}

TEST_F(CarrierTest, WithoutStopIdTheTicksOnlyWatchTheHeldCarrier) {
  s.StopId.Enabled = false;
  Simulator sim(s, Noon);
  sim.OpenTest();
  sim.PushKey();
  EXPECT_TRUE(sim.Host().KeyTimerEnabled()) << "each tick asks the lines whether they still hold the key";
  // Even with a RepeatCount of 2 the carrier is held for the whole hour, since no identification
  // interrupts it or counts towards an end.
  EXPECT_EQ(sim.RunFor(Hour), SimEnd::Limit);
  sim.ReleaseKey();
  EXPECT_FALSE(sim.Host().KeyTimerEnabled());
  EXPECT_EQ(RowsFrom(sim.Log(), Noon),
            (Timeline{{0, "key on"}, {0, "tone 800"}, {Hour, "key off"}, {Hour, "tone off"}}));
}

TEST_F(CarrierTest, ReleaseDuringBlockingIdStopsItWhereItIs) {
  s.StopId = Id("TEST", true, 12);
  s.StartId.Wpm = 12;
  s.RepeatCount = 0;
  Simulator sim(s, Noon);
  // The ID starts at 12:01:01.202; release while T's dash is keyed.
  sim.Host().DuringWait = [&] {
    // The dash runs from 12:01:01.202 for 300 ms, so the release comes at its last instant,
    // 12:01:01.502; the TestKeyDown check ties the call to a key still held.
    if (sim.State().TestKeyDown && sim.Clock().TimeOfDayMs() >= Clock("12:01:01.502")) sim.ReleaseKey();
  };
  Run(sim, Hour);
  // Releasing the key ends the identification but does not close the window, so the run goes on to
  // its limit.
  EXPECT_EQ(end, SimEnd::Limit);
  EXPECT_EQ(Only(RowsFrom(sim.Log(), Noon), {"key on", "key off"}),
            (Timeline{{0, "key on"}, {60'002, "key off"}, {61'202, "key on"}, {61'502, "key off"}}));
  EXPECT_FALSE(sim.Host().KeyTimerEnabled());
}

}  // namespace
}  // namespace vorel::engine
