// What the sound card is told against what the keying does: the plan's
// switchings go to the stream once, on their instants; live calls that agree
// send nothing; one that departs, and every switch-off, drops the plan and
// switches at once.

#include "hw/audio/AudioPlan.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::hw::audio {
namespace {

constexpr std::int64_t Ms = 1'000'000;

struct Told {
  std::int64_t AtMs;
  bool Key, Ptt;
  friend bool operator==(const Told&, const Told&) = default;
};
std::ostream& operator<<(std::ostream& os, const Told& t) {
  return os << (t.AtMs < 0 ? "drop" : std::to_string(t.AtMs)) << (t.AtMs < 0 ? "" : (t.Key ? " key" : " -")) << (t.AtMs < 0 ? "" : (t.Ptt ? " ptt" : " -"));
}
constexpr Told Drop{-1, false, false};

class PlanTest : public ::testing::Test {
 protected:
  std::vector<Told> Stream;
  AudioPlan Plan{[this](std::int64_t at, bool key, bool ptt) {
                   Stream.push_back({at / Ms, key, ptt});
                   return true;
                 },
                 [this] { Stream.push_back(Drop); }};
  void Ahead(std::int64_t nowMs, std::vector<PlannedLines> changes) {
    for (PlannedLines& c : changes) c.InstantNs *= Ms;
    Plan.Plan(nowMs * Ms, (nowMs + 750) * Ms, changes);
  }
};

TEST_F(PlanTest, EachSwitchingOnceAndTheLiveCallsThatAgreeSendNothing) {
  Ahead(0, {{700, true, true}, {740, false, true}});
  Ahead(100, {{700, true, true}, {740, false, true}, {800, true, true}});  // the same again, and one more
  Ahead(200, {{800, true, true}, {900, false, false}, {950, true, false}});
  EXPECT_EQ(Stream, (std::vector<Told>{{700, true, true}, {740, false, true}, {800, true, true}, {900, false, false}, {950, true, false}}));
  Stream.clear();
  // The engine switches when its tick comes, a little after the instant.
  EXPECT_TRUE(Plan.Live(702 * Ms, true, true));
  EXPECT_TRUE(Plan.Live(741 * Ms, false, true));
  EXPECT_TRUE(Plan.Live(801 * Ms, true, true));
  EXPECT_TRUE(Stream.empty()) << "all of it planned";
  EXPECT_EQ(Plan.Departures(), 0);
}

TEST_F(PlanTest, ALiveCallOffThePlanDropsItAndSwitchesAtOnce) {
  struct Case {
    const char* Name;
    std::int64_t AtMs;
    bool Key, Ptt;
  };
  const Case cases[] = {
      {"a button in a pause", 500, true, true},   // the test key pushed
      {"the key held too long", 745, true, true},  // confirmed on at 702, the plan had it up by now
      {"PTT off early", 720, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Stream.clear();
    AudioPlan plan{[this](std::int64_t at, bool key, bool ptt) {
                     Stream.push_back({at / Ms, key, ptt});
                     return true;
                   },
                   [this] { Stream.push_back(Drop); }};
    plan.Plan(0, 750 * Ms, std::vector<PlannedLines>{{700 * Ms, true, true}, {740 * Ms, false, true}});
    if (c.AtMs > 702) {
      EXPECT_TRUE(plan.Live(702 * Ms, true, true));
    }
    Stream.clear();
    EXPECT_TRUE(plan.Live(c.AtMs * Ms, c.Key, c.Ptt));
    EXPECT_EQ(Stream, (std::vector<Told>{Drop, {c.AtMs, c.Key, c.Ptt}}));
    EXPECT_EQ(plan.Departures(), 1);
    // What comes after is planned anew from the lines as they are.
    Stream.clear();
    plan.Plan((c.AtMs + 100) * Ms, (c.AtMs + 850) * Ms,
              std::vector<PlannedLines>{{(c.AtMs + 50) * Ms, false, false}, {(c.AtMs + 800) * Ms, true, false}});
    EXPECT_EQ(Stream, (std::vector<Told>{{c.AtMs + 800, true, false}})) << "nothing in the past";
  }
}

// A loaded machine: every tick later than a fast identification's dot is
// long. The engine's calls come in the plan's order, each after the instant of
// the next switching; the card has them all on their instants already.
TEST_F(PlanTest, LateTicksBringThePlannedSwitchingsLateAndSendNothing) {
  Ahead(0, {{700, true, false}, {780, false, false}});
  Ahead(100, {{700, true, false}, {780, false, false}, {860, true, false}});
  Ahead(200, {{860, true, false}, {940, false, false}});
  Stream.clear();
  constexpr std::int64_t LateMs = 90;
  EXPECT_TRUE(Plan.Live((700 + LateMs) * Ms, true, false));
  EXPECT_TRUE(Plan.Live((780 + LateMs) * Ms, false, false));
  Ahead(800 + LateMs, {{860, true, false}, {940, false, false}});
  EXPECT_TRUE(Plan.Live((860 + LateMs) * Ms, true, false));
  EXPECT_TRUE(Plan.Live((940 + LateMs) * Ms, false, false));
  EXPECT_EQ(Stream, std::vector<Told>{});
  EXPECT_EQ(Plan.Departures(), 0);
  // Out of turn it is a departure all the same: on again with nothing planned.
  EXPECT_TRUE(Plan.Live(1100 * Ms, true, false));
  EXPECT_EQ(Stream, (std::vector<Told>{Drop, {1100, true, false}}));
}

TEST_F(PlanTest, ASwitchOffAlwaysDropsThePlanEvenInAPause) {
  Ahead(0, {{700, true, true}, {740, false, true}});
  Stream.clear();
  // Cancel in a pause: key and PTT off agree with nothing planned, the switch-off still drops the rise to come.
  EXPECT_TRUE(Plan.SwitchOff(300 * Ms));
  EXPECT_EQ(Stream, (std::vector<Told>{Drop, {300, false, false}}));
  Stream.clear();
  EXPECT_TRUE(Plan.Live(702 * Ms, false, false)) << "nothing to change";
  EXPECT_TRUE(Stream.empty());
}

TEST_F(PlanTest, WithoutAPlanTheLinesSwitchNow) {
  EXPECT_TRUE(Plan.Live(10 * Ms, true, false));
  EXPECT_TRUE(Plan.Live(20 * Ms, true, false));
  EXPECT_TRUE(Plan.Live(30 * Ms, false, false));
  EXPECT_EQ(Stream, (std::vector<Told>{Drop, {10, true, false}, Drop, {30, false, false}}));
  EXPECT_EQ(Plan.Departures(), 0) << "no plan was left";
}

}  // namespace
}  // namespace vorel::hw::audio
