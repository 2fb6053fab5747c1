// What `run` does with SIGHUP, on the runtime and a simulated clock: new
// settings are taken where the next repeat begins, never in the middle of the
// text on the air, and a changed port or vorel.ini is opened again there.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/TransmitterRuntime.h"
#include "settings/SideConfig.h"
#include "support/Recorders.h"

namespace vorel::testing {
namespace {

using ::testing::ElementsAre;

// The view that also notes when settings were taken, on the clock.
class ReloadView final : public RecordingView {
 public:
  explicit ReloadView(engine::SimClock& clock) : FClock(clock) {}
  std::vector<std::int64_t> TakenAtMs;
  std::vector<std::int32_t> TakenDotMs;
  std::vector<int> TakenQsk;
  void SettingsTaken(const settings::KeyerSettings& s) override {
    TakenAtMs.push_back(FClock.ElapsedMs());
    TakenDotMs.push_back(s.DotLengthMs);
    TakenQsk.push_back(s.QskMode);
  }

 private:
  engine::SimClock& FClock;
};

// A beacon on recorders: "E" at 1 s dots, endless repeats every minute, on COM1.
struct BeaconRun {
  BeaconRun() {
    Beacon.SetText(1, "E");
    Beacon.SelectedText = 1;
    Beacon.DotLengthMs = 1000;
    Beacon.RepeatCount = 0;
    Beacon.RepeatInterval = 1;
    Beacon.PortNumber = 1;
    Runtime->SetEvents(&View);
    EXPECT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1)));
    Run.KeyFormMode = settings::KeyFormMode::Transmit;
    Run.StartNow = true;
    Runtime->Activate(Beacon);
    Runtime->SetupTransmit();
  }
  ~BeaconRun() { Runtime->SetEvents(nullptr); }

  // Ticks until the simulated clock has run for ms since the start.
  void RunUntil(std::int64_t ms) {
    while (Machine.SimClock.ElapsedMs() < ms) {
      Machine.SimClock.Advance(100);
      if (Machine.KeyTicks().Ticking()) Machine.KeyTicks().Fire();
    }
  }

  // The key-downs as (start, length) in ms since the start.
  std::vector<std::pair<std::int64_t, std::int64_t>> KeyDowns() const {
    std::vector<std::pair<std::int64_t, std::int64_t>> downs;
    for (const SwitchRecord& r : Machine.Log.Records) {
      if (r.Output != "COM1" && r.Output != "COM2") continue;
      if (r.Call == "key on") downs.push_back({r.AtMs, -1});
      if (r.Call == "key off" && !downs.empty() && downs.back().second < 0)
        downs.back().second = r.AtMs - downs.back().first;
    }
    return downs;
  }

  std::int64_t FirstAtOrAfter(std::string_view call, std::int64_t ms) const {
    for (const SwitchRecord& r : Machine.Log.Records)
      if (r.Call == call && r.AtMs >= ms) return r.AtMs;
    return -1;
  }

  RecordingFactory Machine;
  settings::RunState Run;
  settings::SideConfig Side;
  settings::KeyerSettings Beacon;
  ReloadView View{Machine.SimClock};
  std::unique_ptr<runtime::TransmitterRuntime> Runtime =
      std::make_unique<runtime::TransmitterRuntime>(Machine, Run, Side);
};

TEST(RunReload, NewSettingsWaitForTheNextRepeatStart) {
  BeaconRun b;
  b.RunUntil(1500);  // the first text is on the air
  settings::KeyerSettings slower = b.Beacon;
  slower.DotLengthMs = 2000;
  int placed = 0;
  b.Runtime->TakeSettingsAtNextStart(slower, false, [&placed] { ++placed; });
  EXPECT_TRUE(b.Runtime->SettingsWaiting());
  b.RunUntil(59'000);
  EXPECT_EQ(placed, 0) << "nothing is taken before the repeat begins";
  EXPECT_TRUE(b.View.TakenAtMs.empty());
  b.RunUntil(66'000);
  EXPECT_EQ(placed, 1);
  EXPECT_FALSE(b.Runtime->SettingsWaiting());
  // Taken at the repeat's start, a minute after the first, and the text goes out with them.
  ASSERT_THAT(b.View.TakenDotMs, ElementsAre(2000));
  EXPECT_GE(b.View.TakenAtMs[0], 60'000);
  EXPECT_LT(b.View.TakenAtMs[0], 60'200);
  const auto downs = b.KeyDowns();
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].second, 1000) << "the text on the air kept its dot";
  EXPECT_GE(downs[1].first, 60'000);
  EXPECT_EQ(downs[1].second, 2000) << "the repeat has the new one";
  EXPECT_TRUE(b.View.Told.empty()) << "nothing failed";
  EXPECT_EQ(b.FirstAtOrAfter("release", 0), -1) << "an unchanged port stays held";
}

// FSKCW holds its carrier through the pauses: settings taken into it drop
// QSK, as a Start into FSKCW does.
TEST(RunReload, SettingsTakenIntoFskcwDropQskAsAStartDoes) {
  BeaconRun b;
  b.RunUntil(1500);
  settings::KeyerSettings fskcw = b.Beacon;
  fskcw.FskcwMode = true;
  fskcw.QskMode = 1;
  b.Runtime->TakeSettingsAtNextStart(fskcw, false, [] {});
  b.RunUntil(66'000);
  EXPECT_THAT(b.View.TakenQsk, ElementsAre(0));
}

TEST(RunReload, AChangedPortOrVorelIniIsOpenedAgainAtTheRepeatStartWithTheLinesOff) {
  struct Case {
    const char* Name;
    std::uint8_t Port;
    bool Reopen;
    const char* Opened;
  };
  const Case cases[] = {
      {"another port", 2, false, "open COM2"},
      {"vorel.ini changed", 1, true, "open COM1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BeaconRun fresh;
    fresh.RunUntil(1500);
    settings::KeyerSettings moved = fresh.Beacon;
    moved.PortNumber = c.Port;
    std::int64_t placedAtMs = -1;
    fresh.Runtime->TakeSettingsAtNextStart(moved, c.Reopen,
                                           [&] { placedAtMs = fresh.Machine.SimClock.ElapsedMs(); });
    fresh.RunUntil(66'000);
    const std::int64_t release = fresh.FirstAtOrAfter("release", 0);
    EXPECT_GE(release, 60'000) << "the port is let go at the repeat start, not before";
    EXPECT_EQ(placedAtMs, release) << "with the new vorel.ini in place first";
    EXPECT_EQ(fresh.FirstAtOrAfter(c.Opened, release), release);
    // Opened with its lines down, and only then keyed again.
    const std::int64_t pttOn = fresh.FirstAtOrAfter("ptt on", release);
    EXPECT_GT(pttOn, -1);
    EXPECT_EQ(fresh.FirstAtOrAfter("ptt off", release), release);
    EXPECT_EQ(fresh.KeyDowns().size(), 2u) << "the repeat went out";
    EXPECT_TRUE(fresh.View.Told.empty());
  }
}

TEST(RunReload, APortThatDoesNotOpenAtTheRepeatStartIsALostLineTheBeaconWaitsFor) {
  BeaconRun b;
  b.RunUntil(1500);
  b.Runtime->TakeSettingsAtNextStart(b.Beacon, true, [] {});
  b.RunUntil(50'000);
  b.Machine.Port.OpenResult = false;  // unplugged before the repeat
  b.RunUntil(66'000);
  ASSERT_EQ(b.View.Told.size(), 1u);
  EXPECT_THAT(b.View.Told[0], ::testing::EndsWith(", waiting"));
  EXPECT_EQ(b.KeyDowns().size(), 1u) << "nothing is keyed without the port";
  ASSERT_TRUE(b.Machine.Timers.at(3)->Active()) << "the port is tried again";
}

// A counted run keeps its count through a reload: RepeatCount in the settings
// read again is the total from the run's first start, whichever repeat the
// SIGHUP came in.
struct CountCase {
  int ReloadInText;          // the text (1, 2, 3) on the air when the settings are read again
  std::uint8_t NewCount;     // RepeatCount in the settings read again
  std::size_t TextsSent;
};

class CountedReload : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountedReload, TheTotalCountsFromTheRunsStart) {
  const CountCase& c = GetParam();
  BeaconRun b;
  // A counted run of three, from a fresh start.
  b.Beacon.RepeatCount = 3;
  b.Runtime->Activate(b.Beacon);
  b.Runtime->SetupTransmit();
  const std::int64_t startMs = b.Machine.SimClock.ElapsedMs();
  b.RunUntil(startMs + (c.ReloadInText - 1) * 60'000 + 1500);
  settings::KeyerSettings again = b.Beacon;
  again.RepeatCount = c.NewCount;
  b.Runtime->TakeSettingsAtNextStart(again, false, [] {});
  b.RunUntil(startMs + 5 * 60'000);
  std::size_t sent = 0;
  for (const auto& down : b.KeyDowns()) sent += down.first >= startMs ? 1 : 0;
  EXPECT_EQ(sent, c.TextsSent) << "reload during text " << c.ReloadInText << ", RepeatCount " << int{c.NewCount};
}

INSTANTIATE_TEST_SUITE_P(Table, CountedReload,
                         ::testing::Values(CountCase{1, 3, 3}, CountCase{2, 3, 3}, CountCase{3, 3, 3},
                                           CountCase{1, 2, 2}, CountCase{2, 1, 2}, CountCase{1, 5, 5}));

}  // namespace
}  // namespace vorel::testing
