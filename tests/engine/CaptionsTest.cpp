#include "engine/Captions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Simulator.h"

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
  // Local time as the captions always read; in UTC each time says so.
  for (const bool utc : {false, true}) {
    const std::string zone = utc ? " UTC" : "";
    EXPECT_EQ(TransmittingCaption("14:21:30", utc), "Vorel (V3.17) : Transmitting (started at 14:21:30" + zone + ")");
    EXPECT_EQ(WaitingCaptionText("14:21:30", false, utc),
              "Vorel (V3.17) : Transmission will start at 14:21:30" + zone);
    EXPECT_EQ(WaitingCaptionText("14:21:30", true, utc),
              "Vorel (V3.17) : Transmission will start tomorrow at 14:21:30" + zone);
    EXPECT_EQ(QsoKeyingCaption(settings::KeyerSettings{}, 5000, "14:00:05", utc),
              "Vorel (V3.17) : QSO mode (QRSS : 5 s dot) started at 14:00:05" + zone);
    EXPECT_EQ(CaptionTime("00:00:00", utc), "00:00:00" + zone);
  }
}

// The QSO caption names the mode as the transmission window does, FSKCW too.
TEST(CaptionsTest, QsoCaptionNamesEveryMode) {
  struct Case {
    bool Dfcw, Fskcw;
    std::int32_t DotMs;
    const char* Caption;
  };
  for (const Case& c : {Case{false, false, 5000, "Vorel (V3.17) : QSO mode (QRSS : 5 s dot)"},
                        Case{true, false, 1999, "Vorel (V3.17) : QSO mode (DFCW : 1 s dot)"},
                        Case{false, true, 3000, "Vorel (V3.17) : QSO mode (FSKCW : 3 s dot)"},
                        // DFCW chosen in VOREL.SET wins over [mode] fskcw=1, as everywhere.
                        Case{true, true, 2000, "Vorel (V3.17) : QSO mode (DFCW : 2 s dot)"}}) {
    settings::KeyerSettings s;
    s.DfcwMode = c.Dfcw;
    s.FskcwMode = c.Fskcw;
    EXPECT_EQ(QsoCaption(s, c.DotMs), c.Caption);
  }
}

// The engine's captions in UTC: the wait, the start on its second (the
// suffix never enters the comparison of times), and a QSO line.
TEST(CaptionsTest, TheEngineSaysUtcInEveryCaption) {
  for (const bool utc : {false, true}) {
    const std::string zone = utc ? " UTC" : "";
    settings::KeyerSettings s;
    s.Text(1) = "E";
    s.StartTime = "000010";
    Simulator sim(s, 23 * 3'600'000 + 59 * 60'000 + 50'000);
    sim.Run().UtcTimes = utc;
    sim.OpenTransmit(false);
    EXPECT_EQ(sim.State().WaitingCaption, "Vorel (V3.17) : Transmission will start tomorrow at 00:00:10" + zone);
    sim.RunFor(15'050);  // past midnight: tomorrow's start is today's
    EXPECT_EQ(sim.State().WaitingCaption, "Vorel (V3.17) : Transmission will start at 00:00:10" + zone);
    EXPECT_EQ(sim.Host().LabelText(EngineText::Status), "00:00:05 (transmission will start at 00:00:10)");
    ASSERT_EQ(sim.RunFor(60'000), SimEnd::Closed);
    EXPECT_EQ(sim.Host().Caption(), "Vorel (V3.17) : Transmitting (started at 00:00:10" + zone + ")");

    settings::KeyerSettings q;
    q.DotLengthMs = 5000;
    Simulator qso(q, 12 * 3'600'000);
    qso.Run().UtcTimes = utc;
    qso.OpenQso();
    qso.SendQso("E");
    EXPECT_EQ(qso.Host().Caption(), "Vorel (V3.17) : QSO mode (QRSS : 5 s dot) started at 12:00:00" + zone);
  }
}

}  // namespace
}  // namespace vorel::engine
