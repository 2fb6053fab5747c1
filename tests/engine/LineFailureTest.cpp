// A line that fails while keying: everything off once more, nothing keyed
// after it, and a beacon of repeats that waits for its port and goes on at a
// start of its own, never in the middle of a text.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "engine/EngineTestSupport.h"
#include "support/Recorders.h"

namespace vorel::engine {
namespace {

using namespace testing;
using vorel::testing::RecordingOutput;
using vorel::testing::SwitchLog;

class LineFailureTest : public ::testing::Test {
 protected:
  // The port beside the simulated one fails from the n-th "key on" on, with EIO.
  void FailFromKeyOn(int n) {
    Port.Log.Answer = [this, n](std::string_view, std::string_view call) {
      if (call == "key on" && ++FKeyOns >= n) Failing = true;
      return Failing ? hw::LineFailure("/dev/ttyUSB0", EIO) : hw::LineOk();
    };
  }
  Simulator& Start(std::int32_t startMs = Noon) {
    Simulator& sim = Run.Sim(startMs);
    sim.AddOutput(Port.Lines);
    sim.OpenTransmit(true);
    return sim;
  }
  // The keyed elements of the simulated port, as rows from the first boundary.
  Timeline KeyOns() const { return Only(Run.Rows(), {"key on"}); }

  struct Recorded {
    SwitchLog Log;
    RecordingOutput Lines{Log, "COM1"};
  } Port;
  EngineRun Run;
  bool Failing = false;

 private:
  int FKeyOns = 0;
};

TEST_F(LineFailureTest, ASingleTransmissionStopsAtOnceAndEndsWithTheFailure) {
  Run.Settings.Text(1) = "EEE";
  Run.Settings.DotLengthMs = 3000;
  FailFromKeyOn(2);
  Simulator& sim = Start();
  ASSERT_EQ(sim.RunFor(Hour), SimEnd::Closed);
  // The second dot's key-on failed on COM1: the same instant everything goes off, and nothing follows.
  EXPECT_EQ(Run.Rows(), (Timeline{{-1398, "ptt on"}, {2, "key on"}, {3002, "key off"}, {12'002, "key on"},
                                   {12'002, "key off"}, {12'002, "ptt off"}}));
  ASSERT_EQ(sim.Host().LostMessages.size(), 1u);
  EXPECT_EQ(sim.Host().LostMessages[0], "COM1 lost at 12:00:13: Input/output error");
  EXPECT_FALSE(sim.Host().LostWaits);
  EXPECT_TRUE(sim.State().CloseAllowed);
}

// A repeat has no settling: its first element is keyed on the second tick after its start.
constexpr std::int64_t FirstRepeat = Minute - 1'400 + 202;

struct ResumeCase {
  const char* Name;
  std::int64_t BackAfterMs;  // from the failure
  std::int64_t NextKeyOnMs;  // the first element after it, from the first boundary
};

class LineFailureResume : public LineFailureTest, public ::testing::WithParamInterface<ResumeCase> {};

// E at 1 s dots, every minute: the failure at the second text's key-on; the
// port back before the third start, or only after it.
TEST_P(LineFailureResume, TheBeaconGoesOnAtItsNextStartOnceThePortIsBack) {
  const ResumeCase& c = GetParam();
  Run.Settings.Text(1) = "E";
  Run.Settings.DotLengthMs = 1000;
  Run.Settings.RepeatCount = 0;
  Run.Settings.RepeatInterval = 1;
  FailFromKeyOn(2);
  Simulator& sim = Start();
  ASSERT_EQ(sim.RunFor(Minute + 5'000), SimEnd::Limit);
  ASSERT_EQ(sim.Host().LostMessages.size(), 1u);
  EXPECT_TRUE(sim.Host().LostWaits);
  sim.RunFor(c.BackAfterMs - 5'000 + 1'400);
  EXPECT_NE(sim.Host().LabelText(EngineText::Status).find("(waiting for COM1)"), std::string::npos)
      << sim.Host().LabelText(EngineText::Status);
  Failing = false;
  Port.Log.Answer = nullptr;
  sim.OutputsBack();
  EXPECT_EQ(sim.Host().Backs, 1);
  sim.RunFor(3 * Minute);
  const Timeline ons = KeyOns();
  ASSERT_GE(ons.size(), 3u);
  EXPECT_EQ(ons[0].AtMs, 2);
  EXPECT_EQ(ons[1].AtMs, FirstRepeat) << "the failed element itself";
  EXPECT_EQ(ons[2].AtMs, c.NextKeyOnMs) << "the first element after the port came back";
  for (std::size_t i = 3; i < ons.size(); ++i) EXPECT_EQ(ons[i].AtMs - ons[i - 1].AtMs, Minute) << i;
}

// A line lost while it is held, between two switches: the next tick finds
// it, everything goes off and the loss is told, as for a failed switch.
struct HeldCase {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Set;
  bool TestCarrier;          // Start > Test, Push key; else a transmission started now
  std::int64_t FailsAtMs;    // from noon
  const char* Lost;          // the message
  friend void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.Name; }
};

const HeldCase HeldCases[] = {
    // T at 20 s dots, ratio 3: a 60 s dash from 12:00:01.402; EIO 6 s into it.
    {"QrssDash",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 20'000;
       s.ModeVariant = 3;
       s.Text(1) = "T";
     },
     false, 7'450, "COM1 lost at 12:00:07: Input/output error"},
    // Only the PTT is on while the transmitter settles before the text.
    {"PttWhileSettling", [](settings::KeyerSettings& s) { s.Text(1) = "T"; }, false, 450,
     "COM1 lost at 12:00:00: Input/output error"},
    {"HeldTestCarrier", [](settings::KeyerSettings& s) { s.StopId.Enabled = false; }, true, 6'050,
     "COM1 lost at 12:00:06: Input/output error"},
};

class LineLostWhileHeld : public LineFailureTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(LineLostWhileHeld, IsFoundAtTheNextTick) {
  const HeldCase& c = GetParam();
  c.Set(Run.Settings);
  Simulator& sim = Run.Sim();
  sim.AddOutput(Port.Lines);
  Port.Lines.HeldAnswer = [&sim, &c] {
    return sim.Clock().ElapsedMs() >= c.FailsAtMs ? hw::LineFailure("/dev/ttyUSB0", EIO) : hw::LineOk();
  };
  if (c.TestCarrier) {
    sim.OpenTest();
    sim.PushKey();
  } else {
    sim.OpenTransmit(true);
  }
  sim.RunFor(Minute);
  ASSERT_EQ(sim.Host().LostMessages.size(), 1u);
  EXPECT_EQ(sim.Host().LostMessages[0], c.Lost);
  const Timeline offs = Only(Run.Rows(Noon), {"key on", "key off", "ptt on", "ptt off"});
  ASSERT_FALSE(offs.empty());
  EXPECT_GE(offs.back().AtMs, c.FailsAtMs);
  EXPECT_LT(offs.back().AtMs, c.FailsAtMs + 100) << "within a tick";
  EXPECT_NE(offs.back().What.find("off"), std::string::npos);
  EXPECT_FALSE(Port.Lines.KeyOn || Port.Lines.PttOn) << "everything off once more";
}

INSTANTIATE_TEST_SUITE_P(Table, LineLostWhileHeld, ::testing::ValuesIn(HeldCases),
                         [](const auto& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(Table, LineFailureResume,
                         ::testing::Values(ResumeCase{"BackBeforeTheNextStart", 30'000, FirstRepeat + Minute},
                                           ResumeCase{"BackAfterIt", 70'000, FirstRepeat + 2 * Minute}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LineFailureTest, AFailedPttOffInTheGapWaitsForTheSameNextStart) {
  Run.Settings.Text(1) = "E";
  Run.Settings.DotLengthMs = 1000;
  Run.Settings.RepeatCount = 0;
  Run.Settings.RepeatInterval = 1;
  Port.Log.Answer = [this](std::string_view, std::string_view call) {
    if (call == "ptt off") Failing = true;
    return Failing ? hw::LineFailure("/dev/ttyUSB0", EIO) : hw::LineOk();
  };
  Simulator& sim = Start();
  sim.RunFor(30'000);
  ASSERT_EQ(sim.Host().LostMessages.size(), 1u);
  Failing = false;
  Port.Log.Answer = nullptr;
  sim.OutputsBack();
  sim.RunFor(Minute);
  const Timeline ons = KeyOns();
  ASSERT_EQ(ons.size(), 2u);
  EXPECT_EQ(ons[1].AtMs, FirstRepeat) << "the repeat the failure came before";
}

}  // namespace
}  // namespace vorel::engine
