/*
 * Checks the warnings given when a keyed text would not fit into fixed-length frames: a text
 * longer than the frame, repeats that do not line up, a start inside a frame. Each row of a table
 * alters the same short text, and the whole list of warnings must match in wording and order. A
 * sweep over dot lengths then holds the length rule against the computed text duration, and a last
 * test pins the repeat cycle in minutes.
 */
#include "settings/PlannerWarnings.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/Timing.h"

namespace vorel::settings {
namespace {

// Text 1 "E" in QRSS ratio 3: four dot lengths, 12 s at 3 s dots.
KeyerSettings ShortText() {
  KeyerSettings s;
  s.SetText(1, "E");
  s.DotLengthMs = 3000;
  return s;
}

// Change edits a fresh ShortText before the call. StartSeconds counts from midnight; nullopt means
// the start is not known, and then only synchronisation can bring a start warning.
struct Plan {
  const char* Name;
  std::function<void(KeyerSettings&)> Change;
  std::int32_t FrameMinutes;
  std::optional<std::int32_t> StartSeconds;
  std::vector<std::string> Warnings;
  friend void PrintTo(const Plan& p, std::ostream* os) { *os << p.Name; }
};

constexpr std::int32_t At(int h, int m, int s) { return (h * 60 + m) * 60 + s; }

const Plan Plans[] = {
    {"ShortTextOnce", [](KeyerSettings&) {}, 10, std::nullopt, {}},
    {"TwelveAndAHalfMinutes", [](KeyerSettings& s) { s.DotLengthMs = 187'500; }, 10, std::nullopt,
     {"the text takes 12'30\": it crosses a 10-minute frame"}},
    {"ExactlyOneFrame", [](KeyerSettings& s) { s.DotLengthMs = 150'000; }, 10, std::nullopt, {}},
    {"LongTextInALongerFrame", [](KeyerSettings& s) { s.DotLengthMs = 187'500; }, 20, std::nullopt, {}},
    {"ElevenMinuteCycle",
     [](KeyerSettings& s) {
       s.RepeatCount = 3;
       // Eleven minutes neither divides ten nor is a multiple of it, so each repeat begins one
       // minute later in its frame.
       s.RepeatInterval = 11;
     },
     10, std::nullopt, {"the repeats do not stack: a cycle of 11 min. is not a whole number of 10-minute frames"}},
    {"OneTimeHasNoCycle", [](KeyerSettings& s) { s.RepeatInterval = 11; }, 10, std::nullopt, {}},
    {"TenMinuteCycleEndless",
     [](KeyerSettings& s) {
       s.RepeatCount = 0;
       s.RepeatInterval = 10;
     },
     10, std::nullopt, {}},
    {"TwoCyclesAFrameStack",
     [](KeyerSettings& s) {
       s.RepeatCount = 0;
       s.RepeatInterval = 5;
     },
     10, std::nullopt, {}},
    {"NonStopOneMinuteCycle",
     [](KeyerSettings& s) {
       s.RepeatCount = 0;
       // With interval 0 the cycle follows from the text: 12 s and the 5 s allowance round up to
       // one minute, and ten of those fill the frame.
       s.RepeatInterval = 0;
     },
     10, std::nullopt, {}},
    {"SyncFiveIntervalTwelve",
     [](KeyerSettings& s) {
       s.RepeatCount = 0;
       s.RepeatInterval = 12;
       // Period 3 synchronises every 5 minutes, which stretches the 12-minute interval to 15. The
       // unknown start may fall on 12:05 as well as on 12:10, hence the second warning.
       s.SyncPeriod = 3;
     },
     10, std::nullopt,
     {"the repeats do not stack: a cycle of 15 min. is not a whole number of 10-minute frames",
      "the start is not aligned to a frame: synchronisation every 5 min. can start the text inside a 10-minute "
      "frame"}},
    {"SyncTenIntervalTen",  // the engine's cycle is 20 minutes: two frames
     [](KeyerSettings& s) {
       s.RepeatCount = 0;
       s.RepeatInterval = 10;
       // The interval of 10 is already on the 10-minute grid and still moves on to the next
       // instant. Each such instant begins a frame, so the unknown start needs no warning.
       s.SyncPeriod = 4;
     },
     10, std::nullopt, {}},
    {"SyncFiveStartKnownOffTheGrid", [](KeyerSettings& s) { s.SyncPeriod = 3; }, 10, At(12, 2, 30),
     {"the start is not aligned to a frame: the text starts at 12:05:00, inside a 10-minute frame"}},
    {"SyncFiveStartKnownOnTheGrid", [](KeyerSettings& s) { s.SyncPeriod = 3; }, 10, At(12, 7, 0), {}},
    // 12:09:58 and the 2 s lead reach 12:10:00 itself: too late for it, so 12:15:00.
    {"SyncFiveLeadOfTheStartIdTakesTheNextInstant",
     [](KeyerSettings& s) { s.SyncPeriod = 3; }, 10, At(12, 9, 58),
     {"the start is not aligned to a frame: the text starts at 12:15:00, inside a 10-minute frame"}},
    {"NoSyncStartOffTheGrid", [](KeyerSettings&) {}, 10, At(12, 3, 0),
     {"the start is not aligned to a frame: the transmission starts at 12:03:00, inside a 10-minute frame"}},
    {"NoSyncStartOnTheGrid", [](KeyerSettings&) {}, 10, At(12, 0, 0), {}},
    {"NoSyncStartOnAFiveMinuteGrid", [](KeyerSettings&) {}, 5, At(12, 5, 0), {}},
    {"AllThree",
     [](KeyerSettings& s) {
       s.DotLengthMs = 187'500;
       s.RepeatCount = 2;
       s.RepeatInterval = 25;
     },
     10, At(0, 1, 0),
     {"the text takes 12'30\": it crosses a 10-minute frame",
      "the repeats do not stack: a cycle of 25 min. is not a whole number of 10-minute frames",
      "the start is not aligned to a frame: the transmission starts at 00:01:00, inside a 10-minute frame"}},
};

class PlannerWarningsTest : public ::testing::TestWithParam<Plan> {};

TEST_P(PlannerWarningsTest, SaysWhatTheGrabberWillShowWrong) {
  const Plan& p = GetParam();
  KeyerSettings s = ShortText();
  p.Change(s);
  EXPECT_EQ(PlannerWarnings(s, p.FrameMinutes, p.StartSeconds), p.Warnings);
}

INSTANTIATE_TEST_SUITE_P(Plans, PlannerWarningsTest, ::testing::ValuesIn(Plans),
                         [](const auto& info) { return std::string(info.param.Name); });

// Over a range of dot lengths the length warning comes exactly when the text
// is longer than the frame.
TEST(PlannerWarnings, LengthWarningExactlyWhenTheTextOutlastsTheFrame) {
  KeyerSettings s = ShortText();
  // At four dots the text runs from 4 s to about 26 minutes, so the 1, 5 and 10-minute frames are
  // met from both sides, while the 30-minute frame is never outlasted.
  for (std::int32_t dot = 1000; dot <= 400'000; dot += 7'300) {
    s.DotLengthMs = dot;
    const std::int32_t seconds = core::TextDuration("E", dot, 0, 0, s.Timing());
    for (std::int32_t frame : {1, 5, 10, 30}) {
      const auto warnings = PlannerWarnings(s, frame);
      // Nothing repeats or synchronises here and no start is given, so only the length can warn
      // and an empty list means the text fits.
      EXPECT_EQ(!warnings.empty(), seconds > frame * 60) << dot << " ms, " << frame << " min";
    }
  }
}

struct CycleCase {
  std::uint8_t RepeatInterval;
  std::uint8_t SyncPeriod;
  std::int32_t Minutes;
};

TEST(RepeatCycleMinutes, AsTheEngineKeepsIt) {
  // With a sync period the cycle runs to the first sync instant strictly after the interval: 12 on
  // the 5-minute grid gives 15, and so does 10; 30 on the 10-minute grid gives 40. Period 0 leaves
  // the interval as it is.
  const CycleCase cases[] = {
      {10, 0, 10}, {11, 0, 11}, {12, 3, 15}, {10, 3, 15}, {1, 1, 2}, {59, 5, 60}, {60, 6, 120}, {30, 4, 40},
  };
  for (const CycleCase& c : cases) {
    KeyerSettings s = ShortText();
    s.RepeatInterval = c.RepeatInterval;
    s.SyncPeriod = c.SyncPeriod;
    EXPECT_EQ(RepeatCycleMinutes(s), c.Minutes) << int{c.RepeatInterval} << " " << int{c.SyncPeriod};
  }
  KeyerSettings s = ShortText();  // 12 s + 5 s allowance: one minute
  s.RepeatInterval = 0;
  EXPECT_EQ(RepeatCycleMinutes(s), 1);
  s.DotLengthMs = 30'000;  // 120 s + 5: three minutes
  EXPECT_EQ(RepeatCycleMinutes(s), 3);
}

}  // namespace
}  // namespace vorel::settings
