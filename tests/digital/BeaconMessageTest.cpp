/*
 * Checks the rules for a beacon message's callsign, locator and power one field at a time, then
 * together through CheckBeaconMessage. The field checks return an empty string for a good value
 * and a reason otherwise, and the tests match only fragments of that reason, so the rest of the
 * wording may change. AlignedCall and CallProblem are run on the same inputs because they must
 * agree on what is acceptable.
 */
#include "digital/BeaconMessage.h"

#include <gtest/gtest.h>

namespace vorel::digital {
namespace {

// Callsigns the standard message carries, and where their digit lands.
TEST(BeaconMessage, StandardCallsignsAlignTheirDigitThird) {
  struct Case {
    const char* Call;
    const char* Aligned;
  };
  // Padding makes six characters: K1A has its digit second, so one space goes in front and two
  // behind, while DL0AB needs only one behind.
  const Case cases[] = {
      {"K1ABC", " K1ABC"}, {"G4XYZ", " G4XYZ"}, {"g4abc", " G4ABC"}, {"DL0AB", "DL0AB "},
      {"2E0ABC", "2E0ABC"}, {"VK2ZZ", "VK2ZZ "}, {"K1A", " K1A  "}, {"W1AW", " W1AW "},
      {"OE3ZZZ", "OE3ZZZ"}, {"9A1AA", "9A1AA "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Call);
    const auto aligned = AlignedCall(c.Call);
    // A fatal check, since the lines below dereference the result.
    ASSERT_TRUE(aligned);
    EXPECT_EQ(std::string(aligned->begin(), aligned->end()), c.Aligned);
    EXPECT_EQ(CallProblem(c.Call), "");
    // The digit stands third and the letters after it have no gap.
    EXPECT_TRUE((*aligned)[2] >= '0' && (*aligned)[2] <= '9');
  }
}

// Each refusal says why, in words that name the fault.
TEST(BeaconMessage, CallsignsTheMessageCannotCarryAreRefusedWithTheReason) {
  struct Case {
    const char* Call;
    const char* Says;
  };
  // PA/G4ABC is also longer than six characters, yet the slash must be the reason given, so that
  // test has to win over the length test.
  const Case cases[] = {
      {"G4ABC/P", "\"/\""},      {"PA/G4ABC", "\"/\""},   {"G4ABCDE", "more than 6"},
      {"", "no callsign"},       {"ABCDEF", "not a standard"}, {"K1A1", "not a standard"},
      {"G4 ABC", "not a standard"}, {"GAB4C", "not a standard"}, {"G4AB1", "not a standard"},
      {"G4A BC", "not a standard"}, {"K", "not a standard"}, {"K9", "not a standard"}, {"DL0", "not a standard"},  {"G4AB-", "not a standard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Call);
    EXPECT_FALSE(AlignedCall(c.Call));
    EXPECT_NE(CallProblem(c.Call).find(c.Says), std::string::npos) << CallProblem(c.Call);
  }
}

TEST(BeaconMessage, LocatorsAreFourCharactersOfTheMaidenheadField) {
  for (const char* good : {"IO91", "io91", "AA00", "RR99", "JO62", "FN42"}) EXPECT_EQ(GridProblem(good), "") << good;
  // RS99 fails on its second letter alone: both letters stop at R.
  for (const char* bad : {"", "IO9", "IO911", "SS00", "IOA1", "1O91", "I091", "RS99", "IO 1"})
    EXPECT_NE(GridProblem(bad).find("4-character"), std::string::npos) << bad;
  EXPECT_NE(GridProblem("IO91WM").find("4-character locator only"), std::string::npos);
}

// The power over the whole range: WSPR only on its 0/3/7 steps, FST4W anything from 0 to 60.
TEST(BeaconMessage, PowerClassesOverTheWholeRange) {
  // Starting below zero matters: -10 % 10 is 0, so the step rule alone would let -10 or 63
  // through, and the range must be tested too.
  for (std::int32_t dbm = -5; dbm <= 65; ++dbm) {
    SCOPED_TRACE(dbm);
    const bool inRange = dbm >= 0 && dbm <= 60;
    const bool wsprStep = dbm % 10 == 0 || dbm % 10 == 3 || dbm % 10 == 7;
    EXPECT_EQ(DbmProblem(dbm, DigitalMode::Fst4w300).empty(), inRange);
    EXPECT_EQ(DbmProblem(dbm, DigitalMode::Wspr2).empty(), inRange && wsprStep);
    if (inRange && !wsprStep) {
      EXPECT_NE(DbmProblem(dbm, DigitalMode::Wspr2).find("0, 3 or 7"), std::string::npos);
    }
  }
}

TEST(BeaconMessage, CheckNamesTheFirstBadFieldAndWritesCapitals) {
  const MessageCheck good = CheckBeaconMessage("g4abc", "io91", 37, DigitalMode::Wspr2);
  ASSERT_TRUE(good.Message);
  EXPECT_EQ(MessageText(*good.Message), "G4ABC IO91 37");
  EXPECT_EQ(good.Problem, "");

  // All three fields are bad here, and the next two calls mend one each, which pins the order
  // callsign, locator, power.
  const MessageCheck call = CheckBeaconMessage("G4ABC/P", "XX99", 38, DigitalMode::Wspr2);
  EXPECT_FALSE(call.Message);
  EXPECT_TRUE(call.Problem.starts_with("callsign G4ABC/P: ")) << call.Problem;
  const MessageCheck grid = CheckBeaconMessage("G4ABC", "XX99", 38, DigitalMode::Wspr2);
  EXPECT_TRUE(grid.Problem.starts_with("locator XX99: ")) << grid.Problem;
  const MessageCheck power = CheckBeaconMessage("G4ABC", "IO91", 38, DigitalMode::Wspr2);
  EXPECT_TRUE(power.Problem.starts_with("power 38 dBm: ")) << power.Problem;
  // The same 38 dBm passes once the mode is FST4W.
  EXPECT_TRUE(CheckBeaconMessage("G4ABC", "IO91", 38, DigitalMode::Fst4w120).Message);
}

}  // namespace
}  // namespace vorel::digital
