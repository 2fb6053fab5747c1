// The runtime with its tick handler late on purpose: ticks that come late,
// a stall that swallows several marks, a step whose switch takes its time.
// The port switches the same edges as with ticks on time, each late by at
// most what the ticks were late, and no later edge moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string_view>
#include <tuple>
#include <string>
#include <vector>

#include "core/Ticks.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/SideConfig.h"
#include "support/Recorders.h"

namespace vorel::testing {
namespace {

// A change of a line on the port, at ms on the factory's clock.
struct PortEdge {
  std::int64_t AtMs;
  std::string Call;
};

// The runtime driven as the keying thread's loop drives it: after each tick
// the next comes at the first mark + guard after it, late by LateMs(n); a
// deadline comes at its instant.
class LateTickRun {
 public:
  std::function<std::int64_t(int tick)> LateMs = [](int) { return 0; };
  std::int64_t WakeLateMs = 0;    // every deadline comes this late
  std::int64_t DelayEndsMs = -1;  // a stall's end: from there every edge is on its instant

  std::vector<PortEdge> Transmit(const settings::KeyerSettings& settings, std::int64_t forMs) {
    EXPECT_TRUE(FRuntime.OpenPort(settings::PortRef::Of(1)));
    FRun.KeyFormMode = settings::KeyFormMode::Transmit;
    FRun.StartNow = true;
    FRuntime.Activate(settings);
    FRuntime.SetupTransmit();
    engine::SimClock& clock = FMachine.SimClock;
    for (int tick = 0; clock.ElapsedMs() < forMs;) {
      ManualTimer& wake = FMachine.Wake();
      if (wake.Active()) {
        const std::int64_t dueIn = std::int64_t{wake.Deadline} - clock.TickMs() + WakeLateMs;
        if (dueIn > 0) clock.Advance(dueIn);
        wake.Fire();
        if (WakeLateMs > 0) DelayEndsMs = clock.ElapsedMs() + core::TickIntervalMs;
        continue;
      }
      if (!FMachine.KeyTicks().Ticking()) break;
      const std::int32_t now = clock.TimeOfDayMs();
      const std::int32_t sinceMark = ((now - core::TickGuardMs) % core::TickIntervalMs + core::TickIntervalMs) %
                                     core::TickIntervalMs;
      clock.Advance(core::TickIntervalMs - sinceMark + std::max<std::int64_t>(0, LateMs(tick++)));
      FMachine.KeyTicks().Fire();
    }
    return Edges();
  }
  SwitchLog& Log() { return FMachine.Log; }
  engine::SimClock& Clock() { return FMachine.SimClock; }

 private:
  // The port's calls that changed a line.
  std::vector<PortEdge> Edges() const {
    std::vector<PortEdge> edges;
    bool key = false;
    bool ptt = false;
    for (const SwitchRecord& r : FMachine.Log.Records) {
      if (r.Output != "COM1" || !r.Ok) continue;
      bool& line = r.Call.rfind("key", 0) == 0 ? key : ptt;
      const bool on = r.Call == "key on" || r.Call == "ptt on";
      if ((r.Call.rfind("key", 0) != 0 && r.Call.rfind("ptt", 0) != 0) || line == on) continue;
      line = on;
      edges.push_back({r.AtMs, r.Call});
    }
    return edges;
  }

  RecordingFactory FMachine;
  settings::RunState FRun;
  settings::SideConfig FSide;
  runtime::TransmitterRuntime FRuntime{FMachine, FRun, FSide};
};

struct SettingsCase {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Set;
  friend void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.Name; }
};

const SettingsCase SettingsCases[] = {
    {"Qrss",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.SetText(1, "TT");
     }},
    {"DfcwWithGaps",
     [](settings::KeyerSettings& s) {
       s.DfcwMode = true;
       s.ModeVariant = 1;
       s.DotLengthMs = 700;
       s.KeyGapMs = 150;
       s.SetText(1, "SOS");
     }},
    {"FastIdentifications",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.SetText(1, "EEE");
       s.StartId.Enabled = true;
       s.StartId.Text = "TEST";
       s.StartId.Wpm = 15;
     }},
};

struct LatenessCase {
  const char* Name;
  std::int64_t AtMostMs;  // what any tick is late by
  std::function<void(LateTickRun&)> Delay;
  friend void PrintTo(const LatenessCase& c, std::ostream* os) { *os << c.Name; }
};

std::function<std::int64_t(int)> Jitter(std::int64_t maxMs, std::uint64_t seed) {
  return [random = std::mt19937_64(seed), span = static_cast<std::uint64_t>(maxMs) + 1](int) mutable {
    return static_cast<std::int64_t>(random() % span);
  };
}

const LatenessCase LatenessCases[] = {
    {"Jitter300", 300, [](LateTickRun& r) { r.LateMs = Jitter(300, 3); }},
    {"Jitter1000", 1000, [](LateTickRun& r) { r.LateMs = Jitter(1000, 7); }},
    // One stall of 2.5 s, two seconds into the text.
    {"Stall2500", 2500,
     [](LateTickRun& r) {
       r.LateMs = [&r](int tick) {
         if (tick != 34) return std::int64_t{0};
         r.DelayEndsMs = r.Clock().ElapsedMs() + 2500 + core::TickIntervalMs;
         return std::int64_t{2500};
       };
     }},
    // Every deadline of a fast identification 150 ms late: its elements are,
    // and the text after it is on its instants again.
    {"Deadlines150", 150, [](LateTickRun& r) { r.WakeLateMs = 150; }},
    // The step that keys the second element takes 300 ms in its switch:
    // the ticks that should have come meanwhile do not.
    {"SlowSwitch300", 300,
     [](LateTickRun& r) {
       r.Log().During = [&r, keyOns = 0](std::string_view output, std::string_view call) mutable {
         if (output != "COM1" || call != "key on" || ++keyOns != 2) return;
         r.Clock().Advance(300);
         r.DelayEndsMs = r.Clock().ElapsedMs() + core::TickIntervalMs;
       };
     }},
};

class LateTickRuntime : public ::testing::TestWithParam<std::tuple<SettingsCase, LatenessCase>> {};

TEST_P(LateTickRuntime, SameEdgesEachLateByAtMostTheTicks) {
  const auto& [settingsCase, lateness] = GetParam();
  settings::KeyerSettings s;
  settingsCase.Set(s);
  constexpr std::int64_t ForMs = 60'000;
  LateTickRun onTime;
  const std::vector<PortEdge> expected = onTime.Transmit(s, ForMs);
  ASSERT_GE(expected.size(), 4u);
  LateTickRun late;
  lateness.Delay(late);
  const std::vector<PortEdge> edges = late.Transmit(s, ForMs);
  ASSERT_EQ(edges.size(), expected.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(edges[i].Call, expected[i].Call) << "edge " << i;
    EXPECT_GE(edges[i].AtMs, expected[i].AtMs) << "edge " << i << ", " << expected[i].Call;
    EXPECT_LE(edges[i].AtMs, expected[i].AtMs + lateness.AtMostMs) << "edge " << i << ", " << expected[i].Call;
  }
  // After a stall or a slow switch every edge is back on its instant.
  if (late.DelayEndsMs < 0) return;
  std::size_t after = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (expected[i].AtMs < late.DelayEndsMs) continue;
    ++after;
    EXPECT_EQ(edges[i].AtMs, expected[i].AtMs) << "edge " << i << " after the delay, " << expected[i].Call;
  }
  EXPECT_GT(after, 0u) << "the delay came before the last edge";
}

INSTANTIATE_TEST_SUITE_P(Runtime, LateTickRuntime,
                         ::testing::Combine(::testing::ValuesIn(SettingsCases), ::testing::ValuesIn(LatenessCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
                         });

}  // namespace
}  // namespace vorel::testing
