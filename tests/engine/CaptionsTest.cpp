#include "engine/Captions.h"

#include <gtest/gtest.h>

namespace vorel::engine {
namespace {

struct RepeatLabelCase {
  std::uint8_t Count;
  std::int32_t Minutes;
  std::int32_t SyncMinutes;
  const char* SetUp;
  const char* AfterOne;
};

// The interval shown is the cycle the engine keeps, the same at set-up and
// after every text: the interval without synchronisation, the first
// synchronisation instant strictly after it with one.
const RepeatLabelCase RepeatLabelCases[] = {
    {3, 10, 0, "Repeat text : 3 times (0 done) at 10 min. interval",
     "Repeat text : 3 times (1 done) at 10 min. interval"},
    {0, 3, 0, "Repeat text : endless (0 done) at 3 min. interval", "Repeat text : endless (1 done) at 3 min. interval"},
    {1, 10, 0, "Repeat text : 1 time", "Repeat text : 1 time"},
    {2, 1, 0, "Repeat text : 2 times (0 done) at 1 min. interval", "Repeat text : 2 times (1 done) at 1 min. interval"},
    {2, 12, 5, "Repeat text : 2 times (0 done) at 15 min. interval",
     "Repeat text : 2 times (1 done) at 15 min. interval"},
    {2, 10, 5, "Repeat text : 2 times (0 done) at 15 min. interval",
     "Repeat text : 2 times (1 done) at 15 min. interval"},
    {0, 1, 1, "Repeat text : endless (0 done) at 2 min. interval", "Repeat text : endless (1 done) at 2 min. interval"},
    {10, 255, 60, "Repeat text : 10 times (0 done) at 300 min. interval",
     "Repeat text : 10 times (1 done) at 300 min. interval"},
};

TEST(CaptionsTest, RepeatLabel) {
  for (const RepeatLabelCase& c : RepeatLabelCases) {
    EXPECT_EQ(RepeatSetupText(c.Count, c.Minutes, c.SyncMinutes), c.SetUp);
    EXPECT_EQ(RepeatDoneText(c.Count, 1, c.Minutes, c.SyncMinutes), c.AfterOne);
  }
}

TEST(CaptionsTest, WindowCaptions) {
  EXPECT_EQ(TransmittingCaption("14:21:30"), "Vorel (V3.17) : Transmitting (started at 14:21:30)");
  EXPECT_EQ(WaitingCaptionText("14:21:30", false), "Vorel (V3.17) : Transmission will start at 14:21:30");
  EXPECT_EQ(WaitingCaptionText("14:21:30", true), "Vorel (V3.17) : Transmission will start tomorrow at 14:21:30");
  EXPECT_EQ(QsoCaption(false, 5000), "Vorel (V3.17) : QSO mode (QRSS : 5 s dot)");
  EXPECT_EQ(QsoCaption(true, 1999), "Vorel (V3.17) : QSO mode (DFCW : 1 s dot)");
  EXPECT_EQ(QsoKeyingCaption(false, 5000, "14:00:05"), "Vorel (V3.17) : QSO mode (QRSS : 5 s dot) started at 14:00:05");
}

}  // namespace
}  // namespace vorel::engine
