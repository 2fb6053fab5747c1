// Steps of the wall clock, daylight-saving changes and irregular ticks: the
// elements keep their lengths on the tick counter, and what is aligned to the
// time of day (start time, synchronisation, the cycle of repeats) is taken
// again on the clock as it reads after the step.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/Ticks.h"
#include "engine/EngineTestSupport.h"

namespace vorel::engine {
namespace {

using namespace testing;

constexpr std::int64_t TenMinutes = 10 * Minute;
constexpr std::int64_t Tick = core::TickIntervalMs;
constexpr std::int64_t Guard = core::TickGuardMs;

// A key-down or key-up inside one text and its length on the tick counter.
struct Element {
  bool KeyDown;
  std::int64_t LengthMs;
};
using Elements = std::vector<Element>;

// The elements of each text that ended (PTT off) in the log.
std::vector<Elements> TextsOf(const SimEventLog& log) {
  std::vector<Elements> texts;
  Elements current;
  std::optional<SimEvent> lastKey;
  for (const SimEvent& e : log.Events()) {
    if (e.Text == "key on" || e.Text == "key off") {
      if (lastKey) current.push_back({lastKey->Text == "key on", e.ElapsedMs - lastKey->ElapsedMs});
      lastKey = e;
    } else if (e.Text == "ptt off") {
      if (!current.empty()) texts.push_back(current);
      current.clear();
      lastKey.reset();
    }
  }
  return texts;
}

// Every text of the run has the elements of the reference, each within one tick of its length.
void ExpectElementsAsIn(const std::vector<Elements>& texts, const Elements& reference, const std::string& name) {
  ASSERT_FALSE(texts.empty()) << name;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    ASSERT_EQ(texts[t].size(), reference.size()) << name << ", text " << t;
    for (std::size_t i = 0; i < reference.size(); ++i) {
      EXPECT_EQ(texts[t][i].KeyDown, reference[i].KeyDown) << name << ", text " << t << ", element " << i;
      EXPECT_LE(std::llabs(texts[t][i].LengthMs - reference[i].LengthMs), Tick)
          << name << ", text " << t << ", element " << i << ": " << texts[t][i].LengthMs << " ms for "
          << reference[i].LengthMs;
    }
  }
}

const SimEvent* First(const SimEventLog& log, std::string_view what, std::size_t from = 0) {
  for (std::size_t i = from; i < log.Events().size(); ++i) {
    if (log.Events()[i].Text == what) return &log.Events()[i];
  }
  return nullptr;
}

std::size_t IndexOf(const SimEventLog& log, const SimEvent* e) {
  return e == nullptr ? log.Events().size() : static_cast<std::size_t>(e - log.Events().data());
}

// What the clock was doing when it stepped.
enum class During : std::uint8_t { KeyDown, KeyUp, SyncWait, StartTimeWait, RepeatWait };

const char* NameOf(During d) {
  switch (d) {
    case During::KeyDown: return "KeyDown";
    case During::KeyUp: return "KeyUp";
    case During::SyncWait: return "SyncWait";
    case During::StartTimeWait: return "StartTimeWait";
    case During::RepeatWait: return "RepeatWait";
  }
  return "?";
}

// An endless beacon of 10-minute repeats from noon: "TE" at 3 s dots, the
// start now, synchronised to 10 minutes, or at 12:30:00.
settings::KeyerSettings BeaconFor(During d) {
  settings::KeyerSettings s;
  s.DotLengthMs = 3000;
  s.Text(1) = "TE";
  s.RepeatCount = 0;
  s.RepeatInterval = 10;
  if (d == During::SyncWait) s.SyncPeriod = 4;  // 10 minutes
  if (d == During::StartTimeWait) s.StartTime = "123000";
  return s;
}

SimClockSetup NoonWithSteps(std::vector<SimClockStep> steps) {
  SimClockSetup clock;
  clock.StartMs = Noon;
  clock.Steps = std::move(steps);
  return clock;
}

std::unique_ptr<Simulator> RunBeacon(settings::KeyerSettings& s, During d, std::vector<SimClockStep> steps,
                                     std::int64_t forMs) {
  auto sim = std::make_unique<Simulator>(s, NoonWithSteps(std::move(steps)));
  sim->SetLogStates(true);
  sim->OpenTransmit(d != During::StartTimeWait);
  sim->RunFor(forMs);
  return sim;
}

// When the step comes: in the middle of the first key-down or key-up of the
// text on an unstepped clock, or well inside the wait.
std::int32_t StepMoment(During d, const SimEventLog& reference) {
  const SimEvent* on = First(reference, "key on");
  const SimEvent* off = First(reference, "key off");
  const SimEvent* nextOn = First(reference, "key on", IndexOf(reference, off));
  switch (d) {
    case During::KeyDown: return AddMs(on->TimeOfDayMs, (off->ElapsedMs - on->ElapsedMs) / 2);
    case During::KeyUp: return AddMs(off->TimeOfDayMs, (nextOn->ElapsedMs - off->ElapsedMs) / 2);
    case During::SyncWait: return Clock("12:05:00");
    case During::StartTimeWait: return Clock("12:20:00");
    case During::RepeatWait: return Clock("12:05:00");
  }
  return 0;
}

struct StepCase {
  During Where;
  std::int64_t DeltaMs;
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << NameOf(c.Where) << " " << c.DeltaMs << " ms"; }
};

class ClockStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(ClockStepTest, ElementsKeepTheirLengthsAndTheNextStartTakesTheNewTimeOfDay) {
  const StepCase c = GetParam();
  const std::string name = std::string(NameOf(c.Where)) + " " + std::to_string(c.DeltaMs) + " ms";
  settings::KeyerSettings s = BeaconFor(c.Where);
  const std::unique_ptr<Simulator> reference = RunBeacon(s, c.Where, {}, Hour);
  const Elements text = TextsOf(reference->Log()).at(0);

  const std::int32_t moment = StepMoment(c.Where, reference->Log());
  const std::unique_ptr<Simulator> sim = RunBeacon(s, c.Where, {{moment, c.DeltaMs}}, 4 * Hour);
  const SimEventLog& log = sim->Log();

  const SimEvent* step = nullptr;
  for (const SimEvent& e : log.Events()) {
    if (e.Text.rfind("clock stepped ", 0) == 0) {
      ASSERT_EQ(step, nullptr) << name << ": one step, told once";
      step = &e;
    }
  }
  ASSERT_NE(step, nullptr) << name;
  // Told at the first tick after the moment.
  EXPECT_LE(step->ElapsedMs - SubMs(moment, Noon), Tick) << name;

  // Every text, the one the step cut into too, has its elements.
  ExpectElementsAsIn(TextsOf(log), text, name);

  // The next start after the step, on the clock as it reads after it.
  const std::size_t after = IndexOf(log, step);
  switch (c.Where) {
    case During::KeyDown:
    case During::KeyUp:
    case During::RepeatWait: {
      // The cycle from noon, taken again after the text under way has ended.
      const SimEvent* next = First(log, "ptt on", after);
      ASSERT_NE(next, nullptr) << name;
      std::int32_t ended = step->TimeOfDayMs;
      if (const SimEvent* off = First(log, "ptt off", after); off != nullptr && off < next) ended = off->TimeOfDayMs;
      EXPECT_EQ(FormatClockMs(next->TimeOfDayMs),
                FormatClockMs(AddMs(NextMultipleMs(static_cast<std::int32_t>(TenMinutes), ended), Guard)))
          << name;
      break;
    }
    case During::SyncWait: {
      const SimEvent* firstKey = First(log, "key on");
      ASSERT_NE(firstKey, nullptr) << name;
      EXPECT_EQ(FormatClockMs(firstKey->TimeOfDayMs),
                FormatClockMs(AddMs(NextMultipleMs(static_cast<std::int32_t>(TenMinutes), step->TimeOfDayMs), Guard)))
          << name;
      break;
    }
    case During::StartTimeWait: {
      const SimEvent* begin = First(log, "state BeginTransmission");
      ASSERT_NE(begin, nullptr) << name;
      // A start time the step jumped over starts at once; any other when the clock shows it, once.
      const bool jumpedOver = c.DeltaMs > 0 && MsUntil(Clock("12:30:00"), moment) <= c.DeltaMs;
      EXPECT_EQ(FormatClockMs(begin->TimeOfDayMs),
                FormatClockMs(jumpedOver ? step->TimeOfDayMs : Clock("12:30:00.002")))
          << name;
      EXPECT_EQ(First(log, "state BeginTransmission", IndexOf(log, begin) + 1), nullptr)
          << name << ": the start time begins one transmission";
      break;
    }
  }
}

std::vector<StepCase> AllStepCases() {
  std::vector<StepCase> cases;
  for (During d : {During::KeyDown, During::KeyUp, During::SyncWait, During::StartTimeWait, During::RepeatWait}) {
    for (std::int64_t delta : {-3'600'000, -600'000, -60'000, -300, 300, 60'000, 600'000, 7'200'000}) {
      cases.push_back({d, delta});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Engine, ClockStepTest, ::testing::ValuesIn(AllStepCases()), [](const auto& info) {
  const std::int64_t d = info.param.DeltaMs;
  return std::string(NameOf(info.param.Where)) + (d < 0 ? "Back" : "Forward") + std::to_string(std::llabs(d)) + "ms";
});


// A night of endless 10-minute repeats across a change of the UTC offset: the
// text under way at the change keeps its elements, every start stays on the
// cycle of the time of day shown, 10 minutes after the one before on the
// tick counter.
struct NightCase {
  friend void PrintTo(const NightCase& c, std::ostream* os) { *os << c.Name; }
  const char* Name;
  const char* Zone;
  int Year, Month, Day;
  bool ShowsUtc;
  std::int64_t StepMs;  // the step the engine is told of; 0: none
};

const NightCase NightCases[] = {
    {"BrusselsAutumn", "Europe/Brussels", 2025, 10, 26, false, -Hour},
    {"BrusselsSpring", "Europe/Brussels", 2025, 3, 30, false, Hour},
    {"AdelaideAutumn", "Australia/Adelaide", 2025, 4, 6, false, -Hour},
    {"AdelaideSpring", "Australia/Adelaide", 2025, 10, 5, false, Hour},
    {"KolkataNoChange", "Asia/Kolkata", 2025, 10, 26, false, 0},
    // UTC shown: the change of the zone's offset is no step at all.
    {"BrusselsAutumnInUtc", "Europe/Brussels", 2025, 10, 26, true, 0},
};

class NightTest : public ::testing::TestWithParam<NightCase> {};

TEST_P(NightTest, RepeatsStayOnTheCycleOfTheTimeOfDay) {
  const NightCase& c = GetParam();
  settings::KeyerSettings s;
  s.DotLengthMs = 3000;
  s.Text(1) = "VVV DE TEST";  // about 3 minutes: the one at 02:58 runs over the change
  s.RepeatCount = 0;
  s.RepeatInterval = 10;
  SimClockSetup clock;
  clock.StartMs = Clock("00:08:00");
  clock.EpochDay = *EpochDayOf(c.Year, c.Month, c.Day);
  clock.Zone = c.Zone;
  clock.ShowsUtc = c.ShowsUtc;
  Simulator sim(s, clock);
  sim.OpenTransmit(true);
  sim.RunFor(6 * Hour);
  const SimEventLog& log = sim.Log();

  std::vector<std::string> steps;
  std::vector<const SimEvent*> starts;
  for (const SimEvent& e : log.Events()) {
    if (e.Text.rfind("clock stepped ", 0) == 0) steps.push_back(e.Text);
    if (e.Text == "ptt on") starts.push_back(&e);
  }
  const std::vector<std::string> expectedSteps =
      c.StepMs == 0 ? std::vector<std::string>{}
                    : std::vector<std::string>{c.StepMs < 0 ? "clock stepped -3600.000 s" : "clock stepped +3600.000 s"};
  EXPECT_EQ(steps, expectedSteps);
  ASSERT_EQ(starts.size(), 36u) << "one text every 10 minutes through 6 hours";
  for (std::size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(starts[i]->TimeOfDayMs % TenMinutes, 8 * Minute + Guard) << FormatClockMs(starts[i]->TimeOfDayMs);
    if (i > 0) {
      EXPECT_EQ(starts[i]->ElapsedMs - starts[i - 1]->ElapsedMs, TenMinutes) << i;
    }
  }
  const std::vector<Elements> texts = TextsOf(log);
  ExpectElementsAsIn(texts, texts.at(0), c.Name);
}

INSTANTIATE_TEST_SUITE_P(Engine, NightTest, ::testing::ValuesIn(NightCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Steps within one tick (slewing, a correction of a few ms) change nothing:
// the edges stay where the time of day puts them.
TEST(ClockStepTest, SmallStepsChangeNothing) {
  for (const std::int64_t delta : {-50, -20, 20, 50}) {
    settings::KeyerSettings s = BeaconFor(During::KeyDown);
    const std::unique_ptr<Simulator> reference = RunBeacon(s, During::KeyDown, {}, Hour);
    const std::unique_ptr<Simulator> sim =
        RunBeacon(s, During::KeyDown, {{Clock("12:00:03.000"), delta}, {Clock("12:05:00.000"), delta}}, Hour);
    const auto edges = [](const SimEventLog& log) {
      std::vector<std::string> lines;
      // Clear of the end of the run, where the same span of the tick counter ends a little off.
      for (const SimEvent& e : log.Events()) {
        if (e.ElapsedMs < 45 * Minute) lines.push_back(SimEventLog::Format(e));
      }
      return lines;
    };
    const std::vector<std::string> seen = edges(sim->Log());
    const std::vector<std::string> expected = edges(reference->Log());
    ASSERT_EQ(seen.size(), expected.size()) << delta << " ms";
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << delta << " ms, line " << i;
  }
}

// A step during the text moves its alarm with it: the chimes come as long
// after the first boundary as on a clock that never stepped.
TEST(ClockStepTest, TheAlarmKeepsItsPlaceInTheText) {
  for (const std::int64_t delta : {-Hour, std::int64_t{-300}, std::int64_t{300}, 2 * Hour}) {
    settings::KeyerSettings s;
    s.DotLengthMs = 3000;
    s.Text(1) = "TEST";
    s.AlarmSeconds = 20;
    const auto chimeAfterFirstKey = [&s](std::vector<SimClockStep> steps) {
      Simulator sim(s, NoonWithSteps(std::move(steps)));
      sim.OpenTransmit(true);
      sim.RunFor(Hour);
      const SimEvent* key = First(sim.Log(), "key on");
      const SimEvent* chime = First(sim.Log(), "chime");
      return key == nullptr || chime == nullptr ? -1 : chime->ElapsedMs - key->ElapsedMs;
    };
    const std::int64_t reference = chimeAfterFirstKey({});
    ASSERT_GT(reference, 0);
    EXPECT_LE(std::llabs(chimeAfterFirstKey({{Clock("12:00:10"), delta}}) - reference), Tick) << delta << " ms";
  }
}

// A held test carrier identifies itself every interval on the tick counter,
// whatever the wall clock does meanwhile.
TEST(ClockStepTest, HeldCarrierIdentifiesOnItsInterval) {
  for (const std::int64_t delta : {-Hour, -Minute, Minute, 2 * Hour}) {
    settings::KeyerSettings s;
    s.StopId.Enabled = true;
    s.StopId.Text = "DE TEST";
    s.StopId.Wpm = 12;
    s.RepeatInterval = 5;
    s.RepeatCount = 2;
    Simulator sim(s, NoonWithSteps({{Clock("12:02:00"), delta}}));
    sim.OpenTest();
    sim.PushKey();
    sim.RunFor(Hour);
    // The carrier's key-on at the push, then the identification's first key-off at each interval.
    std::vector<std::int64_t> offs;
    bool keyed = true;
    for (const SimEvent& e : sim.Log().Events()) {
      if (e.Text == "key off" && keyed) offs.push_back(e.ElapsedMs);
      if (e.Text == "key on" || e.Text == "key off") keyed = e.Text == "key on";
    }
    ASSERT_GE(offs.size(), 2u) << delta;
    EXPECT_LE(std::llabs(offs[0] - 5 * Minute), Tick) << delta << " ms";
  }
}

// A loaded machine: every tick late by up to the jitter. The elements are
// the same, and each edge is late by at most the jitter against the same
// run ticking on the mark.
struct JitterCase {
  const char* Name;
  std::int64_t JitterMs;
  std::uint64_t Seed;
  bool Dfcw;
  friend void PrintTo(const JitterCase& c, std::ostream* os) { *os << c.Name; }
};

const JitterCase JitterCases[] = {
    {"Qrss50", 50, 1, false},   {"Qrss300", 300, 1, false}, {"Qrss300Seed7", 300, 7, false},
    {"Dfcw300", 300, 3, true},  {"Dfcw120", 120, 11, true},
};

class JitterTest : public ::testing::TestWithParam<JitterCase> {};

TEST_P(JitterTest, SameElementsEachEdgeLateByAtMostTheJitter) {
  const JitterCase& c = GetParam();
  settings::KeyerSettings s;
  s.DotLengthMs = 1000;
  s.DfcwMode = c.Dfcw;
  s.ModeVariant = 1;
  s.KeyGapMs = c.Dfcw ? 500 : 0;
  s.Text(1) = "PARIS 73";
  const auto keyEdges = [&s](std::int64_t jitterMs, std::uint64_t seed) {
    Simulator sim(s, Noon);
    sim.SetTickJitter(jitterMs, seed);
    sim.OpenTransmit(true);
    sim.RunFor(Hour);
    // The key, and in DFCW the frequency line, while the text is keyed; the
    // PTT around the text follows counted ticks, not the text's boundaries.
    std::vector<SimEvent> edges;
    std::size_t lastKey = 0;
    for (const SimEvent& e : sim.Log().Events()) {
      const bool key = e.Text.rfind("key ", 0) == 0;
      if (key || (s.DfcwMode && e.Text.rfind("ptt ", 0) == 0 && !edges.empty())) edges.push_back(e);
      if (key) lastKey = edges.size();
    }
    edges.resize(lastKey);
    return edges;
  };
  const std::vector<SimEvent> onTime = keyEdges(0, 0);
  const std::vector<SimEvent> loaded = keyEdges(c.JitterMs, c.Seed);
  ASSERT_EQ(loaded.size(), onTime.size());
  ASSERT_GT(onTime.size(), 10u);
  // The text's first boundary follows the start's settling ticks, which a
  // loaded machine makes later: edges are compared once that offset is taken out.
  std::int64_t earliest = loaded[0].ElapsedMs - onTime[0].ElapsedMs;
  std::int64_t latest = earliest;
  for (std::size_t i = 0; i < onTime.size(); ++i) {
    EXPECT_EQ(loaded[i].Text, onTime[i].Text) << i;
    const std::int64_t late = loaded[i].ElapsedMs - onTime[i].ElapsedMs;
    earliest = std::min(earliest, late);
    latest = std::max(latest, late);
  }
  // On the mark every edge comes a guard after its boundary; a late tick may
  // also come just before the next mark's guard.
  EXPECT_LE(latest - earliest, c.JitterMs + Guard);
}

INSTANTIATE_TEST_SUITE_P(Engine, JitterTest, ::testing::ValuesIn(JitterCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(JitterTest, SameSeedSameRun) {
  settings::KeyerSettings s;
  s.Text(1) = "TEST";
  const auto run = [&s](std::uint64_t seed) {
    Simulator sim(s, Noon);
    sim.SetTickJitter(300, seed);
    sim.OpenTransmit(true);
    sim.RunFor(Hour);
    std::vector<std::int64_t> at;
    for (const SimEvent& e : sim.Log().Events()) at.push_back(e.ElapsedMs);
    return at;
  };
  EXPECT_EQ(run(5), run(5));
  EXPECT_NE(run(5), run(6));
}

}  // namespace
}  // namespace vorel::engine
