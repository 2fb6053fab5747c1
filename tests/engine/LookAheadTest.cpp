// The look-ahead of the engine: a copy stepped on a simulated clock from
// every tick of the live engine knows every switching the live one then makes,
// on its instant and well before it.

#include <gtest/gtest.h>

#include <map>

#include "engine/LookAhead.h"
#include "engine/SimHost.h"
#include "EngineTestSupport.h"
#include "hw/OutputSet.h"
#include "support/DigitalSettings.h"

namespace vorel::engine::testing {
namespace {

// The live engine on its own simulated clock, stepped at its ticks and at
// the deadlines of its fast identifications.
struct LiveRig {
  explicit LiveRig(settings::KeyerSettings& s) : Settings(s) { Outputs.Add(Lines); }
  // The next step, whichever comes first; false when the engine wants none.
  bool Step() {
    const std::optional<SimStep> step = NextStep(Clock, Host);
    if (!step) return false;
    Clock.Advance(step->AtElapsedMs - Clock.ElapsedMs());
    if (step->Deadline) {
      static_cast<void>(Host.TakeWake());
      Engine.DeadlineReached();
    } else {
      Engine.KeyTimerTimer();
    }
    return true;
  }
  settings::KeyerSettings& Settings;
  settings::RunState Run;
  TransmissionState State;
  SimClock Clock{Noon};
  SimEventLog Log{Clock};
  SimLines Lines{Log};
  SimSpeaker Speaker{Log, Clock};
  hw::OutputSet Outputs{Speaker};
  SimHost Host{Settings};
  KeyingEngine Engine{Run, State, Clock, Outputs, Speaker, Host, Host};
};

// Each switching as the lines stand after it, by elapsed ms.
using Switchings = std::map<std::int64_t, std::pair<bool, bool>>;

Switchings LiveSwitchings(const SimEventLog& log) {
  Switchings live;
  bool key = false, ptt = false;
  for (const SimEvent& e : log.Events()) {
    if (e.Text == "key on" || e.Text == "key off") key = e.Text == "key on";
    else if (e.Text == "ptt on" || e.Text == "ptt off") ptt = e.Text == "ptt on";
    else continue;
    live[e.ElapsedMs] = {key, ptt};
  }
  return live;
}

struct Case {
  const char* Name;
  void (*Setup)(settings::KeyerSettings&);
  // Settings handed over during the first text, taken at the next repeat start.
  void (*Next)(settings::KeyerSettings&) = nullptr;
};

const Case Cases[] = {
    {"Qrss", [](settings::KeyerSettings& s) { s.SetText(1, "TEST"); }},
    {"DfcwWithGapsAndRepeats",
     [](settings::KeyerSettings& s) {
       s.SetText(1, "NA N");
       s.DfcwMode = true;
       s.ModeVariant = 1;
       s.KeyGapMs = 300;
       s.RepeatCount = 2;
       s.RepeatInterval = 1;
     }},
    {"QrssWhoseRepeatTakesNewSettings",
     [](settings::KeyerSettings& s) {
       s.SetText(1, "E");
       s.RepeatCount = 2;
       s.RepeatInterval = 1;
     },
     [](settings::KeyerSettings& s) {
       s.SetText(1, "T");
       s.DotLengthMs = 2400;
     }},
    {"FskcwReverse",
     [](settings::KeyerSettings& s) {
       s.SetText(1, "EK");
       s.FskcwMode = true;
       s.FskNormal = false;
     }},
    {"SynchronisedWithIdentificationsAt6Wpm",
     [](settings::KeyerSettings& s) {
       s.SetText(1, "E");
       s.SyncPeriod = 1;
       s.StartId = settings::IdMessage{core::Text70("DE X"), true, 6};
       s.StopId = settings::IdMessage{core::Text70("K"), true, 6};
     }},
    // Fast identifications key on deadlines of their own: known ahead too.
    {"FastIdentificationsAt12And15Wpm",
     [](settings::KeyerSettings& s) {
       s.SetText(1, "ET");
       s.StartId = settings::IdMessage{core::Text70("DE TEST"), true, 12};
       s.StopId = settings::IdMessage{core::Text70("PARIS"), true, 15};
     }},
    {"DfcwWithAFastStartIdentification",
     [](settings::KeyerSettings& s) {
       s.SetText(1, "N");
       s.DfcwMode = true;
       s.StartId = settings::IdMessage{core::Text70("VVV"), true, 9};
     }},
    // The digital beacon's symbols start and end on deadlines, between ticks.
    {"DigitalTwiceWspr2",
     [](settings::KeyerSettings& s) { s = testing_support::DigitalSettings(digital::DigitalMode::Wspr2, 2); }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class LookAheadRun : public ::testing::TestWithParam<Case> {};

TEST_P(LookAheadRun, EverySwitchingIsKnownALeadAheadOnItsInstant) {
  settings::KeyerSettings s;
  s.DotLengthMs = 1200;
  GetParam().Setup(s);
  LiveRig live(s);
  live.Run.KeyFormMode = settings::KeyFormMode::Transmit;
  live.Run.StartNow = true;
  live.Run.PortOpen = true;
  live.Engine.ResetForActivation(s);
  live.Engine.SetupTransmit();
  if (GetParam().Next != nullptr) {
    settings::KeyerSettings next = s;
    GetParam().Next(next);
    live.Engine.TakeSettingsAtNextStart(next);
  }

  // As the runtime looks: the sound card's lead and a margin for the longest gap between steps.
  constexpr std::int64_t ForMs = 1600;
  Switchings planned;
  std::map<std::int64_t, std::int64_t> leadOf;  // ms between planning and the instant
  std::int64_t until = 0;
  std::pair<bool, bool> lines{false, false};
  for (int step = 0; step < 30'000 && live.Step(); ++step) {
    const std::int64_t now = live.Clock.ElapsedMs();
    const auto stand = LiveSwitchings(live.Log);
    if (!stand.empty()) lines = stand.rbegin()->second;
    const std::vector<LinesAhead> ahead = LookAhead(
        {live.Engine, live.State, live.Run, live.Clock.NowMs(), live.Clock.TickMs(), live.Host.KeyTimerEnabled(),
         live.Host.PendingWake(), {0, lines.first, lines.second}},
        ForMs);
    // As the sound card takes a plan: each switching once, at the first look that reaches it.
    for (const LinesAhead& a : ahead) {
      ASSERT_GT(a.AtMs, 0) << "only what is still to come";
      if (now + a.AtMs <= until) {
        EXPECT_EQ(planned[now + a.AtMs], std::make_pair(a.Key, a.Ptt)) << "a later look agrees at " << now + a.AtMs;
        continue;
      }
      planned[now + a.AtMs] = {a.Key, a.Ptt};
      leadOf[now + a.AtMs] = a.AtMs;
    }
    until = now + ForMs;
  }
  ASSERT_FALSE(live.Host.KeyTimerEnabled() || live.Host.PendingWake()) << "the run ended";
  Switchings live2 = LiveSwitchings(live.Log);
  // The first tick's switchings (the PTT at the start) come before any look: told at once.
  live2.erase(live2.begin());
  planned.erase(planned.begin(), planned.upper_bound(live.Log.Events().front().ElapsedMs));
  EXPECT_EQ(planned, live2);
  for (const auto& [at, lead] : leadOf) {
    if (live2.count(at) != 0) {
      EXPECT_GE(lead, 650) << "planned at least 650 ms before " << at;
    }
  }
  EXPECT_GE(live2.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Modes, LookAheadRun, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vorel::engine::testing
