// Start, synchronisation, repeats and stop.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/EngineTestSupport.h"

namespace vorel::engine {
namespace {

using namespace testing;

// Picks the events whose text equals one of the names given and formats them with their time of
// day. They come back in log order whatever the order of the names, so the expected lists below
// check sequence as well as times.
std::vector<std::string> Lines(const Simulator& sim, std::initializer_list<std::string_view> whats) {
  std::vector<std::string> lines;
  for (const SimEvent& e : sim.Log().Events()) {
    for (std::string_view w : whats) {
      if (e.Text == w) lines.push_back(SimEventLog::Format(e));
    }
  }
  return lines;
}

// The base settings make a transmission of one single element, a 1 s dot, so one "key on" stands
// for one text wherever no identification is set. Tests change the settings before their first
// call of Sim or Transmit.
class SequencingTest : public ::testing::Test {
 protected:
  SequencingTest() {
    run.Settings.DotLengthMs = 1000;
    run.Settings.Text(1) = "E";
  }
  EngineRun run;
};

TEST_F(SequencingTest, FiveMinuteSyncFromTenOhTwoThirty) {
  run.Settings.SyncPeriod = 3;
  Simulator& sim = run.Sim(Clock("10:02:30"));
  sim.SetLogStates(true);
  sim.OpenTransmit(true);
  // RunUntil counts ms from the start of the simulation, not time of day: 10:05:00.050 less
  // 10:02:30 is 150,050. The run halts there with the dot still keyed, so that the state is read
  // in the middle of a transmission.
  sim.RunUntil(Clock("10:05:00.050") - Clock("10:02:30"));
  // Seconds since midnight of the synchronisation instant: 10 x 3600 + 5 x 60 = 36,300.
  EXPECT_EQ(sim.State().StartSeconds, 36'300);
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::Closed);
  // Switched on the lead of 2 s before the instant; the first element is keyed on the tick just after it.
  EXPECT_EQ(Lines(sim, {"ptt on", "key on", "state Starting", "state WaitSync", "state Transmitting"}),
            (std::vector<std::string>{"10:04:58.002 ptt on", "10:04:58.102 state Starting",
                                      "10:04:59.302 state WaitSync", "10:04:59.902 state Transmitting",
                                      "10:05:00.002 key on"}));
}

// At 10:00:59.500 only 0.5 s is left before 10:01:00, less than the 2 s lead, so the start moves
// on to 10:02:00 with its PTT at 10:01:58.
TEST_F(SequencingTest, OneMinuteSyncTooLateForTheNextMinuteTakesTheOneAfter) {
  run.Settings.SyncPeriod = 1;
  ASSERT_EQ(run.Transmit(Clock("10:00:59.500")), SimEnd::Closed);
  EXPECT_EQ(Lines(run.Sim(), {"ptt on", "key on"}),
            (std::vector<std::string>{"10:01:58.002 ptt on", "10:02:00.002 key on"}));
}

TEST_F(SequencingTest, StartIdLeadEndsBeforeTheSyncInstant) {
  run.Settings.SyncPeriod = 1;
  run.Settings.StartId = Id("TEST", true, 6);
  ASSERT_EQ(run.Transmit(Clock("10:00:00")), SimEnd::Closed);
  // TEST at 6 WPM lasts 4.8 s, 5 s rounded: lead (5 + 5) x 1.2 s = 12 s before 10:01:00.
  const auto lines = Lines(run.Sim(), {"ptt on", "key on"});
  // Guards front() and back() below, which are undefined on an empty vector.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "10:00:48.002 ptt on");
  // The text has one element and no stop identification follows, so the last "key on" is the text
  // itself; those before it belong to the identification.
  EXPECT_EQ(lines.back(), "10:01:00.002 key on");
}

// The second start falls on the next day: 23:55 plus 10 minutes must read 00:05, with no jump or
// lost repeat where the time of day goes back to zero. The repeat keys 0.2 s after its PTT, the
// first transmission 1.4 s after.
TEST_F(SequencingTest, RepeatAcrossMidnight) {
  run.Settings.RepeatCount = 2;
  run.Settings.RepeatInterval = 10;
  ASSERT_EQ(run.Transmit(Clock("23:55:00")), SimEnd::Closed);
  EXPECT_EQ(Lines(run.Sim(), {"ptt on", "ptt off", "key on", "key off"}),
            (std::vector<std::string>{"23:55:00.002 ptt on", "23:55:01.402 key on", "23:55:02.402 key off",
                                      "23:55:02.602 ptt off", "00:05:00.002 ptt on", "00:05:00.202 key on",
                                      "00:05:01.202 key off", "00:05:01.502 ptt off"}));
}

TEST_F(SequencingTest, RepeatIntervalOfTwoHoursIsWaitedOut) {
  run.Settings.RepeatCount = 2;
  run.Settings.RepeatInterval = 120;
  ASSERT_EQ(run.Transmit(), SimEnd::Closed);
  // Rows here are ms from noon, so the second start is expected at 120 x 60,000 + 2 = 7,200,002,
  // and the exact comparison also rules out an earlier one.
  EXPECT_EQ(Only(RowsFrom(run.Sim().Log(), Noon), {"ptt on"}),
            (Timeline{{2, "ptt on"}, {120 * Minute + 2, "ptt on"}}));
}

TEST_F(SequencingTest, EndlessRepeatsForADayStartOnWholeIntervals) {
  settings::KeyerSettings& s = run.Settings;
  s.Text(1) = "VVV DE TEST";
  s.StartId = Id("TEST", true, 12);
  s.StopId = Id("TEST", true, 12);
  // A count of 0 repeats without end, so the run below must stop at its one-day limit instead of
  // closing by itself.
  s.RepeatCount = 0;
  s.RepeatInterval = 10;
  const std::int32_t start = Clock("18:00:00");
  ASSERT_EQ(run.Transmit(start, Day), SimEnd::Limit);
  Timeline expected;
  // One start every 10 minutes gives 24 x 6 = 144 in a day, n from 0 to 143. The run begins at
  // 18:00, so from n = 36 on the starts lie past midnight.
  for (std::int64_t n = 0; n < 144; ++n) expected.push_back({n * 10 * Minute + 2, "ptt on"});
  EXPECT_EQ(Only(RowsFrom(run.Sim().Log(), start), {"ptt on"}), expected);
  // Every transmission keys the same timeline from its start.
  const Timeline all = RowsFrom(run.Sim().Log(), start);
  // These hold the second transmission (n = 1) and the last (n = 143), each shifted back by its
  // own start so that they can be compared row by row. The opening one is left out because its
  // delay from PTT to key can differ from that of a repeat.
  Timeline first, last;
  for (const Row& r : all) {
    if (r.AtMs >= 10 * Minute && r.AtMs < 20 * Minute) first.push_back({r.AtMs - 10 * Minute, r.What});
    if (r.AtMs >= 143 * 10 * Minute) last.push_back({r.AtMs - 143 * 10 * Minute, r.What});
  }
  // Without this, two empty timelines would pass as equal.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(last, first);
}

// A repeat interval in minutes and the distance between starts that should come of it once the
// 5-minute synchronisation is applied.
struct SyncRepeatCase {
  std::uint8_t RepeatInterval;
  std::int64_t CycleMinutes;
};

// The first text is keyed at 10:05. An interval of 12 leads to 10:17 and so to the period at
// 10:20; 10 leads to 10:15 exactly, yet that period is not taken and 10:20 is again the start; 3
// leads to 10:08 and so to 10:10.
TEST_F(SequencingTest, SynchronisedRepeatsTakeTheNextPeriodAfterTheInterval) {
  // R = 12 and R = 10 with S = 5 both repeat every 15 minutes.
  for (const SyncRepeatCase c : {SyncRepeatCase{12, 15}, SyncRepeatCase{10, 15}, SyncRepeatCase{3, 5}}) {
    // A run of its own for each case, so that no log or state carries over from the one before.
    EngineRun r;
    r.Settings.DotLengthMs = 1000;
    r.Settings.Text(1) = "E";
    r.Settings.SyncPeriod = 3;
    r.Settings.RepeatCount = 3;
    r.Settings.RepeatInterval = c.RepeatInterval;
    ASSERT_EQ(r.Transmit(Clock("10:02:30")), SimEnd::Closed);
    const std::int32_t first = Clock("10:05:00");
    EXPECT_EQ(Only(RowsFrom(r.Sim().Log(), first), {"key on"}),
              (Timeline{{2, "key on"}, {c.CycleMinutes * Minute + 2, "key on"},
                        {2 * c.CycleMinutes * Minute + 2, "key on"}}))
        << int{c.RepeatInterval};
  }
}

// A start time of day already past waits a whole day: the status line and the
// caption say "tomorrow" until midnight has passed.
TEST_F(SequencingTest, AStartTimeAlreadyPastIsShownAsTomorrow) {
  struct Case {
    const char* Now;
    const char* Start;
    bool Tomorrow;
  };
  // The edges of "past": a start in the very second that is now still counts as today, one second
  // later it is tomorrow. The last case has midnight itself as the start.
  for (const Case& c : {Case{"14:00:05", "140000", true}, Case{"14:00:00", "140000", false},
                        Case{"13:59:59", "140000", false}, Case{"00:00:01", "000000", true}}) {
    EngineRun r;
    r.Settings.StartTime = c.Start;
    Simulator& sim = r.Sim(Clock(c.Now));
    sim.OpenTransmit(false);
    // Long enough for the first tick, which writes the status line.
    sim.RunFor(50);
    // Turns the six digits of the setting into hh:mm:ss, "140000" into "14:00:00".
    const std::string at = std::string(c.Tomorrow ? "tomorrow at " : "at ") + std::string(c.Start).substr(0, 2) +
                           ":" + std::string(c.Start).substr(2, 2) + ":" + std::string(c.Start).substr(4, 2);
    EXPECT_EQ(sim.State().WaitingCaption, "Vorel (V3.17) : Transmission will start " + at) << c.Now;
    if (c.Tomorrow) {
      EXPECT_EQ(sim.Host().LabelText(EngineText::Status), std::string(c.Now) + " (transmission will start " + at + ")");
    }
  }
  EngineRun r;
  r.Settings.StartTime = "000010";
  Simulator& sim = r.Sim(Clock("23:59:50"));
  sim.OpenTransmit(false);
  // 23:59:50 plus 15.05 s is 00:00:05.050. The start is now later on the same day, so both texts
  // must have dropped "tomorrow" while the wait was running.
  sim.RunFor(15'050);  // past midnight, to the tick just after 00:00:05
  EXPECT_EQ(sim.State().WaitingCaption, "Vorel (V3.17) : Transmission will start at 00:00:10");
  EXPECT_EQ(sim.Host().LabelText(EngineText::Status), "00:00:05 (transmission will start at 00:00:10)");
}

TEST_F(SequencingTest, DelayedStartWaitsForItsSecond) {
  run.Settings.StartTime = "000000";
  Simulator& sim = run.Sim(Clock("23:59:00"));
  // With false the engine waits for StartTime; the tests that pass true start without one.
  sim.OpenTransmit(false);
  EXPECT_EQ(sim.State().WaitingCaption, "Vorel (V3.17) : Transmission will start tomorrow at 00:00:00");
  // Hidden on purpose: the check of LabelVisible below proves that a waiting run shows the status
  // line again by itself.
  sim.Host().TextShown(EngineText::Status, false);  // as a run that ended before left it
  sim.RunUntil(30'050);
  EXPECT_EQ(sim.Host().LabelText(EngineText::Status), "23:59:30 (transmission will start tomorrow at 00:00:00)");
  EXPECT_TRUE(sim.Host().LabelVisible(EngineText::Status));
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::Closed);
  EXPECT_EQ(Lines(sim, {"ptt on", "key on"}),
            (std::vector<std::string>{"00:00:00.102 ptt on", "00:00:01.502 key on"}));
  EXPECT_EQ(sim.Host().Caption(), "Vorel (V3.17) : Transmitting (started at 00:00:00)");
}

TEST_F(SequencingTest, RepeatLabelCountsTheTransmissions) {
  run.Settings.RepeatCount = 3;
  run.Settings.RepeatInterval = 10;
  Simulator& sim = run.Sim();
  sim.OpenTransmit(true);
  const SimHost& host = sim.Host();
  EXPECT_EQ(host.LabelText(EngineText::Repeat), "Repeat text : 3 times (0 done) at 10 min. interval");
  std::vector<std::string> seen;
  for (int n = 1; n <= 3; ++n) {
    // One second before the next start would be due, when transmission n has long ended and its
    // count has been updated.
    sim.RunUntil(n * 10 * Minute - 1000);
    seen.push_back(host.LabelText(EngineText::Repeat));
    // The first 8 characters are the running clock and are cut off. After the first sample the
    // rest names 12:10:00, after the second 12:20:00; the third has no transmission to follow and
    // reads "stopping".
    EXPECT_EQ(host.LabelText(EngineText::Status).substr(8), n < 3 ? " (next transmission at " +
                                                                   FormatMsTime(Clock("12:00:00") +
                                                                                std::int32_t(n * 10 * Minute)) + ")"
                                                               : " (stopping)");
  }
  // The last label stays at "2 done": the count is not raised once the final transmission has
  // ended.
  EXPECT_EQ(seen, (std::vector<std::string>{"Repeat text : 3 times (1 done) at 10 min. interval",
                                            "Repeat text : 3 times (2 done) at 10 min. interval",
                                            "Repeat text : 3 times (2 done) at 10 min. interval"}));
}

// With an interval of 0 the cycle is worked out from the length of the text. At a 1 s dot a T
// takes 3 s of dash and 3 s of space, the E 1 s and 3 s.
TEST_F(SequencingTest, NonStopRepeatTimeFromTheCycle) {
  // 130 s of text: (130 + 5) div 60 + 1 = 3 minutes, the cycle shown at set-up.
  run.Settings.Text(1) = "TTTTTTTTTTTTTTTTTTTTTE";  // 21 x 6 s + 4 s
  run.Settings.RepeatCount = 0;
  run.Settings.RepeatInterval = 0;
  Simulator& sim = run.Sim();
  sim.OpenTransmit(true);
  EXPECT_EQ(sim.State().TextSeconds, 130);
  EXPECT_EQ(sim.State().RepeatMinutes, 3);
  EXPECT_TRUE(sim.State().RepeatPending);
  EXPECT_EQ(sim.Host().LabelText(EngineText::Repeat), "Repeat text : endless (0 done) at 3 min. interval");
  // An endless run has to be bounded. Ten minutes take in the starts at 0, 3, 6 and 9 minutes and
  // stop short of the one at 12.
  sim.RunFor(10 * Minute);
  EXPECT_EQ(Only(RowsFrom(sim.Log(), Noon), {"ptt on"}),
            (Timeline{{2, "ptt on"}, {3 * Minute + 2, "ptt on"}, {6 * Minute + 2, "ptt on"},
                      {9 * Minute + 2, "ptt on"}}));
}

TEST_F(SequencingTest, StatusLineSaysWhatTheEngineDoes) {
  run.Settings.DfcwMode = true;
  run.Settings.ModeVariant = 1;
  run.Settings.Text(1) = "TTT";
  run.Settings.SyncPeriod = 1;
  // That is 7.2 s before 10:01:00, or 10:00:52.8, which the status line gives as 10:00:53.
  run.Settings.StartId = Id("E", true, 6);  // 1 s: switched on (1 + 5) x 1.2 s before the minute
  Simulator& sim = run.Sim(Clock("10:00:30"));
  sim.OpenTransmit(true);
  const struct {
    const char* At;
    const char* Status;
  } samples[] = {
      {"10:00:40.050", "10:00:40 (start ID at 10:00:53)"},
      {"10:00:53.550", "10:00:53 (starting)"},
      {"10:00:54.650", "10:00:54 (transmitting start ID)"},
      {"10:00:58.050", "10:00:58 (synchronisation at 10:01:00)"},
      {"10:01:01.050", "10:01:01 (transmitting DFCW)"},
  };
  for (const auto& sample : samples) {
    // The samples must stand in ascending order, since a single run is stepped forward through
    // them.
    sim.RunUntil(Clock(sample.At) - Clock("10:00:30"));
    EXPECT_EQ(sim.Host().LabelText(EngineText::Status), sample.Status);
  }
}

// An endless repeat every minute on a 1-minute synchronisation, with a start
// identification at 12 WPM (keyed at its deadlines, no tick between): the
// status line names the instant the text is keyed on, and its clock goes on
// through the identification.
TEST_F(SequencingTest, StatusLineOfASynchronisedRepeatNamesTheInstantKeyedAndItsClockRuns) {
  run.Settings.SyncPeriod = 1;
  run.Settings.RepeatCount = 0;
  run.Settings.RepeatInterval = 1;
  run.Settings.StartId = Id("TEST", true, 12);
  Simulator& sim = run.Sim(Clock("10:00:30"));
  sim.OpenTransmit(true);
  // What the status line promises is only collected here; it can be judged once the log shows when
  // the text was really keyed.
  std::vector<std::pair<std::int32_t, std::string>> waits;  // (sample, the instant named)
  int idSamples = 0;
  const std::string NextAt = " (next transmission at ";
  for (std::int64_t at = 200; at < 4 * Minute; at += 200) {
    sim.RunUntil(at);
    const std::string status = sim.Host().LabelText(EngineText::Status);
    const std::int32_t now = Clock("10:00:30") + static_cast<std::int32_t>(at);
    if (status.find(NextAt) != std::string::npos) {
      // Takes the 8 characters of hh:mm:ss that follow the phrase.
      waits.emplace_back(now, status.substr(status.find(NextAt) + NextAt.size(), 8));
    } else if (sim.State().EngineState == EngineState::SendingId && status.ends_with("(transmitting start ID)") &&
               at % 1000 == 600) {
      // 0.6 s into a second: an element's edge (at most 0.3 s apart at 12 WPM) has come in it.
      ++idSamples;
      // The division and multiplication cut the ms off: a sample at 10:00:50.600 must show
      // 10:00:50.
      EXPECT_EQ(status.substr(0, 8), FormatMsTime(now / 1000 * 1000)) << "the clock of the status line at " << at;
    }
  }
  // Makes sure the clock check above has really run, as it is skipped silently when no sample
  // falls into an identification.
  EXPECT_GT(idSamples, 4);
  ASSERT_FALSE(waits.empty());
  // Goes on past the last sample, so that the start it named is in the log too.
  sim.RunFor(2 * Minute);
  // The instants the text's first element was keyed on: on the whole minute.
  std::vector<std::int32_t> textStarts;
  for (const SimEvent& e : sim.Log().Events()) {
    const std::int32_t t = Clock("10:00:30") + static_cast<std::int32_t>(e.ElapsedMs);
    // Only the text is keyed 2 ms after a whole minute; the identification's elements come before
    // it. Taking the 2 ms off leaves the minute the status line should name.
    if (e.Text == "key on" && t % Minute == 2) textStarts.push_back(t - 2);
  }
  for (const auto& [sampled, named] : waits) {
    // The log is in time order, so the first start later than the sample is the one that was next
    // at that moment.
    const auto next = std::find_if(textStarts.begin(), textStarts.end(),
                                   [at = sampled](std::int32_t t) { return t > at; });  // clang 14 captures no binding
    ASSERT_NE(next, textStarts.end()) << named;
    EXPECT_EQ(named, FormatMsTime(*next)) << "sampled at " << FormatMsTime(sampled);
  }
}

}  // namespace
}  // namespace vorel::engine
