// vorel-cli run and the clock's health, with the state set by the test.
#include "cli/RunClockHealth.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <sstream>
#include <string>
#include <vector>

#include "settings/ClockConfig.h"
#include "support/FakeClockHealth.h"

namespace vorel::cli {
namespace {

using testing::FakeClockHealth;

// The estimate is in microseconds: 3'000 is the ±3 ms of SyncedLine.
constexpr hw::ClockHealthState Synced{.Known = true, .Synchronised = true, .EstimatedErrorUs = 3'000};
// Sixteen seconds of estimated error, yet UnsyncedLine carries no figure: the estimate is told
// only for a synchronised clock.
constexpr hw::ClockHealthState Unsynced{.Known = true, .Synchronised = false, .EstimatedErrorUs = 16'000'000};
constexpr hw::ClockHealthState Unknown{};

// Each expected line ends in its newline, because the tests compare the whole stream and join
// these lines with +.
const std::string SyncedLine = "vorel-cli: clock synchronised, \u00b13 ms; times of day are local time\n";
const std::string UnsyncedLine = "vorel-cli: clock NOT synchronised; times of day are local time\n";
const std::string UnknownLine = "vorel-cli: clock state unknown; times of day are local time\n";
const std::string Warning =
    "vorel-cli: warning: the clock is not synchronised: the transmission may start off its instant\n";

// A refusal depends on Require and the state alone, so it comes even when Timed is false. The
// warning needs a timed start, a clock known to be unsynchronised and no Require; an unknown clock
// gets its state line only.
TEST(RunClockHealth, WarnsOrRefusesAStartOnTheTimeOfDay) {
  struct Case {
    hw::ClockHealthState State;
    bool Timed;    // a start time or a synchronisation period
    bool Require;  // --require-synced-clock
    bool Starts;
    std::string Err;
  };
  const Case cases[] = {
      {Synced, true, false, true, SyncedLine},
      {Synced, true, true, true, SyncedLine},
      {Unsynced, false, false, true, UnsyncedLine},  // a start now is as good as any clock
      {Unsynced, true, false, true, UnsyncedLine + Warning},
      {Unsynced, true, true, false,
       UnsyncedLine + "vorel-cli: clock NOT synchronised and --require-synced-clock was given: nothing is sent\n"},
      {Unsynced, false, true, false,
       UnsyncedLine + "vorel-cli: clock NOT synchronised and --require-synced-clock was given: nothing is sent\n"},
      // Nothing to warn about for sure, but nothing to rely on either.
      {Unknown, true, false, true, UnknownLine},
      {Unknown, true, true, false,
       UnknownLine + "vorel-cli: clock state unknown and --require-synced-clock was given: nothing is sent\n"},
  };
  for (const Case& c : cases) {
    // A new source and checker for each row, so no state told in one row can silence or change the
    // next.
    FakeClockHealth source;
    source.State = c.State;
    RunClockHealth health(source, false);
    std::ostringstream err;
    EXPECT_EQ(health.CheckAtStart(c.Timed, c.Require, err), c.Starts) << c.Err;
    // Equality, not a search: a warning too many fails the row as surely as a missing one.
    EXPECT_EQ(err.str(), c.Err);
  }
}

TEST(RunClockHealth, SaysTheZoneOfTheTimes) {
  FakeClockHealth source;
  source.State = Synced;
  RunClockHealth health(source, true);
  std::ostringstream err;
  ASSERT_TRUE(health.CheckAtStart(false, false, err));
  EXPECT_EQ(err.str(), "vorel-cli: clock synchronised, \u00b13 ms; times of day are UTC\n");
}

TEST(RunClockHealth, SaysTheHealthAgainWhenItChanges) {
  // QCoreApplication keeps a reference to argc and uses argv, so both are declared before app and
  // outlive it.
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  FakeClockHealth source;
  source.State = Synced;
  RunClockHealth health(source, false);
  std::ostringstream err;
  // This start reports Synced, which is why the first step below, Synced again, expects no
  // message.
  ASSERT_TRUE(health.CheckAtStart(true, false, err));
  std::vector<std::string> said;
  health.Watch([&said](std::string_view text) { said.emplace_back(text); });

  const struct {
    hw::ClockHealthState State;
    const char* Said;  // nullptr: nothing
  } steps[] = {
      {Synced, nullptr},
      {{.Known = true, .Synchronised = true, .EstimatedErrorUs = 9'000}, nullptr},  // the estimate moves
      {Unsynced, "clock NOT synchronised"},                                       // the daemon lost its servers
      {Unsynced, nullptr},
      {Unknown, "clock state unknown"},
      {Synced, "clock synchronised, \u00b13 ms"},
  };
  // Grows over the steps and is compared whole each time, so a repeated message fails at the step
  // that caused it; three entries remain at the end.
  std::vector<std::string> expected;
  for (const auto& step : steps) {
    // The source is changed first and then polled by hand, so no step waits for an event loop or
    // real time.
    source.State = step.State;
    health.Poll();
    if (step.Said != nullptr) expected.emplace_back(step.Said);
    EXPECT_EQ(said, expected);
    // After the second step this follows the 9 ms estimate, although nothing was said about it.
    EXPECT_EQ(health.Described(), hw::DescribeClockHealth(step.State)) << "the latest, said or not";
  }
}

TEST(StartsOnTimeOfDay, AStartTimeOrASynchronisationPeriod) {
  settings::KeyerSettings s;
  s.SyncPeriod = 0;
  // With true as the second argument no start time counts, so the answer rests on the settings
  // alone; false is enough by itself, even with period 0.
  EXPECT_FALSE(settings::StartsOnTimeOfDay(s, true));
  EXPECT_TRUE(settings::StartsOnTimeOfDay(s, false));
  for (std::uint8_t period = 1; period <= 6; ++period) {
    s.SyncPeriod = period;
    EXPECT_TRUE(settings::StartsOnTimeOfDay(s, true)) << int{period};
  }
  s.SyncPeriod = 7;  // outside the table: no synchronisation
  EXPECT_FALSE(settings::StartsOnTimeOfDay(s, true));
  // SyncPeriod is still 7, which gave false just above, so the digital settings alone turn the
  // answer.
  s.Digital = settings::DigitalConfig{};  // a digital beacon waits for its period of the clock
  EXPECT_TRUE(settings::StartsOnTimeOfDay(s, true));
}

}  // namespace
}  // namespace vorel::cli
