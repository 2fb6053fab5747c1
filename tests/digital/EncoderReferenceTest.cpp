#include <gtest/gtest.h>

#include <vector>

#include "digital/Fst4wEncoder.h"
#include "digital/WsprEncoder.h"
#include "digital/ReferenceTools.h"
#include "support/TempDir.h"

namespace vorel::digital {
namespace {

using testing_support::ChannelSymbols;
using testing_support::RunTool;

// Short and long calls, calls whose digit is second or third, a digit
// first, every grid corner, and every WSPR power step from 0 to 60 dBm.
const BeaconMessage Messages[] = {
    {"K1ABC", "FN42", 37}, {"G4XYZ", "IO91", 0},   {"2E0ABC", "IO92", 3},  {"DL0AB", "JO62", 7},
    {"VK2ZZ", "QF56", 10}, {"OE3ZZZ", "JN88", 13}, {"K1A", "EM10", 17},    {"W1AW", "FN31", 20},
    {"9A1AA", "JN75", 23}, {"N9X", "AA00", 27},     {"ZL4XYZ", "RR99", 30}, {"M0ABC", "IO81", 33},
    {"PA3ABC", "JO21", 40}, {"JA1ZZZ", "PM95", 43}, {"N2XX", "FN20", 47},  {"G3ZZZ", "IO70", 50},
    {"5B4AAA", "KM64", 53}, {"LA9A", "JP50", 57},  {"R1ANC", "RB32", 60},
};

std::vector<int> AsInts(const auto& symbols) { return {symbols.begin(), symbols.end()}; }

TEST(EncoderReference, WsprSymbolsAreWsprcodes) {
  testing_support::TempDir dir;
  for (const BeaconMessage& m : Messages) {
    SCOPED_TRACE(MessageText(m));
    const auto run = RunTool({"wsprcode", MessageText(m)}, dir.Path(), 30);
    ASSERT_EQ(run.Status, 0) << run.Out;
    const std::vector<int> reference = ChannelSymbols(run.Out);
    ASSERT_EQ(reference.size(), WsprSymbolCount) << run.Out;
    EXPECT_EQ(AsInts(WsprSymbols(m)), reference);
  }
}

// FST4W takes every power; the ones off the 0/3/7 steps go as the nearest step.
TEST(EncoderReference, Fst4wSymbolsAreFst4sims) {
  testing_support::TempDir dir;
  std::vector<BeaconMessage> messages(std::begin(Messages), std::end(Messages));
  for (const std::int32_t dbm : {1, 5, 38, 44, 55, 59}) messages.push_back({"G4ABC", "IO91", dbm});
  for (const BeaconMessage& m : messages) {
    SCOPED_TRACE(MessageText(m));
    // The message, period, f0, DT, Doppler spread, delay, files, SNR, "a WSPR message".
    const auto run = RunTool({"fst4sim", MessageText(m), "120", "1500", "0.0", "0.0", "0.0", "1", "99", "T"},
                             dir.Path(), 60);
    ASSERT_EQ(run.Status, 0) << run.Out;
    const std::vector<int> reference = ChannelSymbols(run.Out);
    ASSERT_EQ(reference.size(), Fst4wSymbolCount) << run.Out;
    EXPECT_EQ(AsInts(Fst4wSymbols(m)), reference);
  }
}

TEST(EncoderReference, MessagesTheModesCannotCarryAreProgrammingErrors) {
  EXPECT_THROW(WsprSymbols({"G4ABC/P", "IO91", 37}), std::invalid_argument);
  EXPECT_THROW(WsprSymbols({"G4ABC", "IO91", 38}), std::invalid_argument);
  EXPECT_THROW(Fst4wSymbols({"G4ABC", "IO9", 38}), std::invalid_argument);
  EXPECT_EQ(WsprSymbols({"g4abc", "io91", 37}), WsprSymbols({"G4ABC", "IO91", 37}));
}

}  // namespace
}  // namespace vorel::digital
