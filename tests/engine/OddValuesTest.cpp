// Values outside their tables, as a settings file or --set can bring them:
// every run still ends, with the lines and the tone off.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/EngineTestSupport.h"

namespace vorel::engine {
namespace {

using namespace testing;

// The ends of the signed 32-bit range: no dot length, gap or delay of that width can lie further
// out.
constexpr std::int32_t MaxMs = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MinMs = std::numeric_limits<std::int32_t>::min();

// Set runs after the text has been put to ETA, so a case overrides only what it names;
// DotLengthMax also cuts the text to one E, since its elements last the better part of a day.
struct OddCase {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Set;
};

const OddCase OddCases[] = {
    {"SyncPeriod7", [](auto& s) { s.SyncPeriod = 7; }},
    {"SyncPeriod255", [](auto& s) { s.SyncPeriod = 255; }},
    {"QrssModeVariant200", [](auto& s) { s.ModeVariant = 200; }},
    {"QrssModeVariant0", [](auto& s) { s.ModeVariant = 0; }},
    {"DfcwModeVariant200", [](auto& s) { s.DfcwMode = true; s.ModeVariant = 200; }},
    {"DotLength0", [](auto& s) { s.DotLengthMs = 0; }},
    {"DotLengthNegative", [](auto& s) { s.DotLengthMs = -1000; }},
    // Elements of some 20 hours each (the period saturates, then wraps on the clock face).
    {"DotLengthMax", [](auto& s) { s.DotLengthMs = MaxMs; s.Text(1) = "E"; }},
    {"DotLengthMin", [](auto& s) { s.DotLengthMs = MinMs; }},
    {"DfcwDotLengthMax", [](auto& s) { s.DfcwMode = true; s.ModeVariant = 2; s.DotLengthMs = MaxMs; s.KeyGapMs = MaxMs; }},
    {"DfcwKeyGapNegative", [](auto& s) { s.DfcwMode = true; s.ModeVariant = 1; s.KeyGapMs = -5000; }},
    {"Wpm0", [](auto& s) { s.StartId = Id("TEST", true, 0); s.StopId = Id("E", true, 0); }},
    {"Wpm7", [](auto& s) { s.StartId = Id("TEST", true, 7); s.StopId = Id("E", true, 7); }},
    {"Wpm255", [](auto& s) { s.StartId = Id("TEST", true, 255); s.StopId = Id("E", true, 255); }},
    {"SelectedText0", [](auto& s) { s.SelectedText = 0; }},
    {"SelectedText11", [](auto& s) { s.SelectedText = 11; }},
    {"QskMode9", [](auto& s) { s.QskMode = 9; }},
    {"QskDelaysNegative", [](auto& s) { s.QskMode = 1; s.QskTxDelayMs = -500; s.QskRxDelayMs = -500; }},
    {"QskDelaysHuge", [](auto& s) { s.QskMode = 1; s.QskTxDelayMs = 100'000; s.QskRxDelayMs = MaxMs; }},
    {"AlarmMax", [](auto& s) { s.AlarmSeconds = 65'535; }},
    {"SyncWithHugeIdLead", [](auto& s) { s.SyncPeriod = 1; s.StartId = Id(std::string(70, '0'), true, 6); }},
};

// One run per row of OddCases, each with an EngineRun of its own, so no odd value carries over
// into the next case.
class OddValuesTest : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddValuesTest, RunEndsWithEverythingOff) {
  EngineRun run;
  run.Settings.Text(1) = "ETA";
  GetParam().Set(run.Settings);
  // Five days leave room for several elements of some 20 hours. A run still going at that limit
  // would not return Closed, so this check is the proof that the run ends; the lines are looked at
  // only after it.
  ASSERT_EQ(run.Transmit(Noon, 5 * Day), SimEnd::Closed);
  Simulator& sim = run.Sim();
  // Only the final state counts here: the cases differ too much in their timing to share one
  // expected timeline.
  EXPECT_FALSE(sim.Lines().KeyOn());
  EXPECT_FALSE(sim.Lines().PttOn());
  EXPECT_EQ(sim.Speaker().ToneHz(), 0);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores; hence DotLengthNegative rather than a minus sign.
INSTANTIATE_TEST_SUITE_P(Engine, OddValuesTest, ::testing::ValuesIn(OddCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The timeline of ETA after a start identification at 6 WPM, with the state changes among the
// rows, so that two equal results mean the same course of the engine and not just the same edges.
// The change comes last and can override the identification.
Timeline RunOf(const std::function<void(settings::KeyerSettings&)>& set) {
  EngineRun run;
  run.Settings.Text(1) = "ETA";
  run.Settings.StartId = Id("E", true, 6);
  set(run.Settings);
  // EXPECT and not ASSERT: a fatal check returns without a value, which a function returning a
  // Timeline cannot do.
  EXPECT_EQ(run.Transmit(), SimEnd::Closed);
  return run.Rows(NoonFirstBoundary, true);
}

TEST(OddValuesTest, SyncPeriodOutsideTheTableMeansNoSynchronisation) {
  const Timeline plain = RunOf([](auto&) {});
  EXPECT_EQ(RunOf([](auto& s) { s.SyncPeriod = 7; }), plain);
  EXPECT_EQ(RunOf([](auto& s) { s.SyncPeriod = 255; }), plain);
}

TEST(OddValuesTest, IdSpeedsBelowSixKeyAtSix) {
  // The unchanged run already identifies at 6 WPM and serves as the reference. 0 matters most, as
  // the speed is a divisor in the dot's length.
  const Timeline six = RunOf([](auto&) {});
  EXPECT_EQ(RunOf([](auto& s) { s.StartId.Wpm = 0; }), six);
  EXPECT_EQ(RunOf([](auto& s) { s.StartId.Wpm = 5; }), six);
}

TEST(OddValuesTest, IdSpeedsAboveSixAreTimedFromTheSpeed) {
  // 7 WPM: dot 1200 div 7 = 171 ms, the pause after it 171, a character space 3600 div 7 = 514.
  const Timeline rows = RunOf([](auto& s) { s.StartId.Wpm = 7; });
  // The key-up at 173 ms lies between the ticks at 102 and 202, so it shows a deadline worked out
  // from the speed; a dot rounded to ticks would miss it.
  EXPECT_EQ(Only(rows, {"key on", "key off"}).at(0), (Row{2, "key on"}));
  EXPECT_EQ(Only(rows, {"key on", "key off"}).at(1), (Row{2 + 171, "key off"}));
}

}  // namespace
}  // namespace vorel::engine
