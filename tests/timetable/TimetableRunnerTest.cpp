// The runner on a host whose clock moves only when told: when it sets each
// slot up, what it lets pass and why, the names views show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SideConfigText.h"
#include "timetable/StationSettings.h"
#include "timetable/TimetablePlan.h"
#include "timetable/TimetableReader.h"
#include "timetable/TimetableRunner.h"

namespace vorel::timetable {
namespace {

using testing_support::SideConfigOf;

constexpr std::int64_t HourMs = 3'600'000;
constexpr std::int64_t Day = 20'000 * 24 * HourMs;  // a day's midnight, UTC

Plan PlanOf(const std::string& slots) {
  const settings::SideConfig side = SideConfigOf(StationDigital + "[timetable]\n" + slots);
  const Timetable table = ReadTimetable(side, "/nowhere");
  EXPECT_TRUE(table.Problems.empty()) << table.Problems.front();
  return PlanTimetable(table, StationSettings(), side);
}

const char* const TenMinutes = "cycle=10\nslot=00:00 qrss dot=3000 text=1\nslot=04:00 wspr-2\n";

// A host on a clock set by hand, a face offOffsetMs from UTC.
class HandHost final : public ISlotHost {
 public:
  std::int64_t UtcMs = Day + 12 * HourMs;
  std::int64_t FaceOffsetMs = 0;
  bool Opens = true;
  bool UnderWay = false;
  std::int64_t SetUpTakesMs = 0;  // an opening of the outputs again
  struct SetUp {
    std::int64_t UtcMs;
    std::string StartTime;
    bool Digital;
  };
  std::vector<SetUp> SetUps;
  int Cancels = 0;

  std::int64_t UtcNowMs() override { return UtcMs; }
  std::int32_t TimeOfDayMs() override {
    const std::int64_t day = 24 * HourMs;
    return static_cast<std::int32_t>((((UtcMs + FaceOffsetMs) % day) + day) % day);
  }
  bool StartSlot(const settings::KeyerSettings& settings, std::string& why) override {
    if (!Opens) {
      why = "COM1: /dev/ttyUSB0: no such device; check the device in vorel.ini";
      return false;
    }
    SetUps.push_back({UtcMs, settings.StartTime.Str(), settings.DigitalChosen()});
    UtcMs += SetUpTakesMs;
    return true;
  }
  void CancelSlot() override { ++Cancels; }
  bool SlotUnderWay() override { return UnderWay; }
};

// Runs the runner's looks until utcMs, the clock moved by each answer.
void LookUntil(TimetableRunner& runner, HandHost& host, std::int64_t utcMs) {
  while (host.UtcMs < utcMs) {
    const std::int64_t waitMs = runner.Step();
    ASSERT_GT(waitMs, 0);
    ASSERT_LE(waitMs, TimetableRunner::IdleCheckMs) << "between slots the clock is looked at every second";
    host.UtcMs += waitMs;
  }
}

TEST(TimetableRunner, LabelsNameTheModeAndTheDotInSeconds) {
  struct Case {
    const char* Slot;
    const char* Label;
  };
  const Case cases[] = {{"00:00 qrss dot=3000", "QRSS3"},     {"00:00 dfcw dot=10000", "DFCW10"},
                        {"00:00 fskcw dot=1500", "FSKCW1.5"}, {"00:00 qrss dot=250", "QRSS0.25"},
                        {"00:00 qrss dot=60000", "QRSS60"},   {"00:00 wspr-2", "WSPR-2"},
                        {"00:00 fst4w-300", "FST4W-300"},     {"00:00 fst4w-1800", "FST4W-1800"}};
  for (const Case& c : cases) {
    const Plan plan = PlanOf(std::string("cycle=60\nslot=") + c.Slot + "\n");
    EXPECT_EQ(SlotLabel(plan.Slots[0]), c.Label) << c.Slot;
  }
  const SlotView next{.Index = 1, .UtcMs = Day + 14 * HourMs + 10 * 60'000, .Label = "FST4W-300"};
  EXPECT_EQ(NextSlotText(next), "next: FST4W-300 at 14:10:00 UTC");
}

// From any moment of the cycle, the next slot is set up exactly its lead
// before its instant, a Morse one for the second its instant shows on the
// clock's face (local or UTC), a digital one for its period.
TEST(TimetableRunner, SetsEachSlotUpItsLeadBeforeItsInstant) {
  const Plan plan = PlanOf(TenMinutes);
  for (const std::int64_t faceOffsetMs : {std::int64_t{0}, 2 * HourMs, -5 * HourMs}) {
    for (std::int64_t startMs = 0; startMs < 11 * 60'000; startMs += 37'000) {
      HandHost host;
      host.FaceOffsetMs = faceOffsetMs;
      host.UtcMs = Day + 12 * HourMs - 60'000 + startMs;  // from 11:59:00 on
      TimetableRunner runner(host, plan);
      // The first instant whose lead has not begun yet.
      std::int64_t instant = Day + 12 * HourMs;
      for (const std::int64_t minute : {0, 4, 10, 14}) {
        instant = Day + 12 * HourMs + minute * 60'000;
        if (instant - TimetableRunner::LeadMs >= host.UtcMs) break;
      }
      LookUntil(runner, host, instant);
      ASSERT_EQ(host.SetUps.size(), 1u) << startMs;
      const HandHost::SetUp& first = host.SetUps.front();
      EXPECT_EQ(first.UtcMs, instant - TimetableRunner::LeadMs) << startMs;
      EXPECT_EQ(first.Digital, instant % (10 * 60'000) != 0) << startMs;
      if (!first.Digital) {
        const std::int64_t faceHour = ((12 * HourMs + faceOffsetMs) / HourMs + 24) % 24;
        const std::int64_t minute = (instant / 60'000) % 60;
        const auto two = [](std::int64_t n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
        EXPECT_EQ(first.StartTime, two(faceHour) + two(minute) + "00") << startMs << " at face offset " << faceOffsetMs;
      }
      ASSERT_TRUE(runner.Current());
      EXPECT_EQ(runner.Current()->UtcMs, instant);
      EXPECT_TRUE(runner.LastSkip().empty());
    }
  }
}

// A slot that cannot be set up in time (the machine stalled, or its port is
// gone) is let pass with why; the next one is planned and set up as usual.
TEST(TimetableRunner, LetsASlotPassThatCannotBeSetUpInTime) {
  struct Case {
    const char* Name;
    std::int64_t FirstLookMs;  // before 12:04:00
    bool Opens;
    std::int64_t SetUpTakesMs;
    std::string Skip;
  };
  const Case cases[] = {
      {"a look 1 s before", 1'000, true, 0, "too late to set up, 1 s before its instant"},
      {"a look 0.2 s after its lead's last moment", TimetableRunner::LatestSetUpMs - 200, true, 0,
       "too late to set up, 1.3 s before its instant"},
      {"a port not back", 2'000, false, 0, "COM1: /dev/ttyUSB0: no such device; check the device in vorel.ini"},
      {"an opening that takes 2 s", 3'000, true, 2'000, "set up too late, 1 s before its instant"},
  };
  const Plan plan = PlanOf(TenMinutes);
  for (const Case& c : cases) {
    HandHost host;
    host.UtcMs = Day + 12 * HourMs + 4 * 60'000 - c.FirstLookMs;
    host.Opens = c.Opens;
    host.SetUpTakesMs = c.SetUpTakesMs;
    TimetableRunner runner(host, plan);
    static_cast<void>(runner.Step());
    EXPECT_EQ(host.Cancels, c.SetUpTakesMs != 0 ? 1 : 0) << c.Name << ": a set-up too late is dropped";
    EXPECT_EQ(runner.LastSkip(), c.Skip) << c.Name;
    EXPECT_EQ(runner.SkipCount(), 1u) << c.Name;
    EXPECT_EQ(runner.LastSkipMessage(), "WSPR-2 at 12:04:00 UTC let pass: " + c.Skip) << c.Name;
    EXPECT_FALSE(runner.Current()) << c.Name;
    ASSERT_TRUE(runner.Next()) << c.Name;
    EXPECT_EQ(runner.Next()->UtcMs, Day + 12 * HourMs + 10 * 60'000) << c.Name;
    host.Opens = true;
    host.SetUpTakesMs = 0;
    host.SetUps.clear();
    LookUntil(runner, host, Day + 12 * HourMs + 10 * 60'000);
    ASSERT_EQ(host.SetUps.size(), 1u) << c.Name;
    EXPECT_EQ(host.SetUps[0].UtcMs, Day + 12 * HourMs + 10 * 60'000 - TimetableRunner::LeadMs) << c.Name;
    EXPECT_TRUE(runner.LastSkip().empty()) << c.Name << ": the slot set up was sent";
  }
}

// The end of a slot plans the next from the clock; an end told twice (a lost
// line, then the end) changes nothing more.
TEST(TimetableRunner, AnEndPlansTheNextSlotOnce) {
  const Plan plan = PlanOf(TenMinutes);
  HandHost host;
  host.UtcMs -= 10'000;
  TimetableRunner runner(host, plan);
  LookUntil(runner, host, Day + 12 * HourMs + 500);
  host.UnderWay = true;
  LookUntil(runner, host, Day + 12 * HourMs + 60'000);
  ASSERT_TRUE(runner.Current());
  runner.SlotEnded();
  host.UnderWay = false;
  runner.SlotEnded();
  EXPECT_FALSE(runner.Current());
  LookUntil(runner, host, Day + 12 * HourMs + 4 * 60'000);
  ASSERT_EQ(host.SetUps.size(), 2u);
  EXPECT_TRUE(host.SetUps[1].Digital);
  EXPECT_EQ(runner.Current()->Label, "WSPR-2");
  EXPECT_EQ(runner.Next()->Label, "QRSS3");
  EXPECT_EQ(host.Cancels, 0);
}

}  // namespace
}  // namespace vorel::timetable
