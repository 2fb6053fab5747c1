// The digital beacon through the runtime, ticked and woken through its timer
// handlers as the keying thread's loop does: PTT on the period's boundary,
// the key (the symbols sounding) from 1 s after it for the protocol's length,
// on the port that records them; Cancel drops both at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Ticks.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/SideConfig.h"
#include "support/DigitalSettings.h"
#include "support/Recorders.h"

namespace vorel::testing {
namespace {

using PortEdge = LineEdge;

class DigitalRuntime : public ::testing::Test {
 protected:
  void Start(digital::DigitalMode mode, std::uint8_t count) {
    const settings::KeyerSettings s = testing_support::DigitalSettings(mode, count);
    ASSERT_TRUE(Runtime.OpenPort(settings::PortRef::Of(1)));
    Run.KeyFormMode = settings::KeyFormMode::Transmit;
    Run.StartNow = true;
    Runtime.Activate(s);
    Runtime.SetupTransmit();
  }
  void RunUntil(std::int64_t forMs) { RunKeyingLoop(Machine, forMs); }
  // The port's calls that changed a line (the opening's switch-off changes none).
  std::vector<PortEdge> Edges() const { return LineEdges(Machine.Log, "COM1"); }

  RecordingFactory Machine;  // noon, in UTC
  settings::RunState Run;
  settings::SideConfig Side;
  runtime::TransmitterRuntime Runtime{Machine, Run, Side};
};

TEST_F(DigitalRuntime, KeysPttAtTheBoundaryAndTheSymbolsOnTheirInstants) {
  Start(digital::DigitalMode::Wspr2, 2);
  RunUntil(10 * 60'000);
  // Noon in UTC: the first period that leaves the lead begins 12:02:00; a
  // WSPR-2 transmission lasts 162 x 8192 / 12000 s.
  const std::vector<PortEdge> edges = Edges();
  ASSERT_EQ(edges.size(), 8u) << ::testing::PrintToString(edges);
  const std::int64_t starts[] = {120'000, 240'000};
  for (std::size_t i = 0; i < 2; ++i) {
    const PortEdge* e = &edges[4 * i];
    EXPECT_EQ(e[0].Call, "ptt on");
    EXPECT_EQ(e[0].AtMs, starts[i] + core::TickGuardMs);
    EXPECT_EQ(e[1], (PortEdge{starts[i] + 1000, "key on"}));
    EXPECT_EQ(e[2], (PortEdge{starts[i] + 1000 + 110'592, "key off"}));
    EXPECT_EQ(e[3].Call, "ptt off");
    EXPECT_GT(e[3].AtMs, e[2].AtMs);
    EXPECT_LE(e[3].AtMs, e[2].AtMs + core::TickIntervalMs);
  }
  EXPECT_FALSE(Machine.KeyTicks().Ticking()) << "two transmissions, then the end";
}

TEST_F(DigitalRuntime, CancelDropsKeyAndPttAtOnce) {
  Start(digital::DigitalMode::Fst4w120, 0);
  RunUntil(121'000 + 30'000);
  ASSERT_TRUE(Machine.Port.KeyOn && Machine.Port.PttOn);
  const std::int64_t at = Machine.SimClock.ElapsedMs();
  Runtime.Cancel();
  EXPECT_FALSE(Machine.Port.KeyOn || Machine.Port.PttOn);
  RunUntil(3'600'000);
  EXPECT_EQ(Edges().back().AtMs, at) << "nothing keyed after it";
}

}  // namespace
}  // namespace vorel::testing
