// simulate and duration when vorel.ini chooses the digital beacon: the event
// log's lines of a transmission, its length as duration gives it, a
// [digital] value that cannot be used refused, a run without a sound card
// refused, ticks late by any jitter moving no edge of the symbols.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliRunner.h"

namespace {

namespace fs = std::filesystem;
using vorel::testing_support::Result;

class SimulateDigital : public vorel::testing_support::VorelCli {
 protected:
  void Ini(const std::string& mode, const std::string& dbm = "37") {
    std::ofstream(SettingsFolder() / "vorel.ini") << "[mode]\ndigital=1\n[digital]\nmode=" << mode
                                                  << "\ncall=G4ABC\ngrid=IO91\ndbm=" << dbm << "\naudio_hz=1500\n";
  }
  // The lines of simulate's output that are not states.
  static std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // "HH:MM:SS.mmm" at the start of a line, in ms.
  static std::int64_t Ms(const std::string& line) {
    return ((std::stoll(line.substr(0, 2)) * 60 + std::stoll(line.substr(3, 2))) * 60 + std::stoll(line.substr(6, 2))) *
               1000 +
           std::stoll(line.substr(9, 3));
  }
};

TEST_F(SimulateDigital, PrintsPttTheStartAndTheEndOfEachTransmission) {
  Ini("wspr-2");
  const Result r = Cli({"simulate", "--at", "12:00:30", "--for", "600"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The first period that leaves PTT its second: 12:02; 162 symbols of 8192/12000 s.
  EXPECT_EQ(Lines(r.Out), (std::vector<std::string>{"12:02:00.002 ptt on", "12:02:01.000 key on",
                                                   "12:02:01.000 digital start WSPR-2 G4ABC IO91 37 at 1500.00 Hz",
                                                   "12:03:51.592 key off", "12:03:51.592 digital end",
                                                   "12:03:51.602 ptt off", "12:03:51.702 end"}));
}

TEST_F(SimulateDigital, DurationGivesTheLengthSimulateKeys) {
  for (const char* mode : {"wspr-2", "fst4w-120", "fst4w-300", "fst4w-900", "fst4w-1800"}) {
    Ini(mode);
    const Result duration = Cli({"duration"});
    ASSERT_EQ(duration.Status, 0) << duration.Err;
    const std::size_t at = duration.Out.find("TransmissionSeconds=");
    ASSERT_NE(at, std::string::npos) << duration.Out;
    const double seconds = std::stod(duration.Out.substr(at + 20));
    const Result sim = Cli({"simulate", "--for", "4000"});
    ASSERT_EQ(sim.Status, 0) << sim.Err;
    std::int64_t on = -1;
    std::int64_t off = -1;
    for (const std::string& line : Lines(sim.Out)) {
      if (line.ends_with(" key on")) on = Ms(line);
      if (line.ends_with(" key off")) off = Ms(line);
    }
    ASSERT_GE(on, 0) << mode;
    // The key falls on the first whole ms once the last sample is out.
    const double late = static_cast<double>(off - on) / 1000.0 - seconds;
    EXPECT_GE(late, -1e-9) << mode;
    EXPECT_LT(late, 0.0011) << mode;
  }
}

TEST_F(SimulateDigital, AValueThatCannotBeUsedRefusesTheStart) {
  Ini("wspr-2", "38");
  const Result r = Cli({"simulate"});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("dbm=38"), std::string::npos) << r.Err;
}

// Without a sound card the key line would be all there is to the symbols: no run.
TEST_F(SimulateDigital, RunRefusesWithoutASoundCard) {
  Ini("wspr-2");
  std::ofstream(SettingsFolder() / "vorel.ini", std::ios::app) << "[ports]\nCOM1=/nonexistent/vorel-test-port\n";
  const Result r = Cli({"run", "--set", "PortNumber=1"});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("the digital beacon sounds from the sound card, and [audio] output=none"), std::string::npos)
      << r.Err;
}

TEST_F(SimulateDigital, JitterMovesNoSymbolAndPttByAtMostTheJitter) {
  Ini("fst4w-120");
  const Result plain = Cli({"simulate", "--for", "1000", "--set", "RepeatCount=3"});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  for (const char* jitter : {"150", "600", "990"}) {
    const Result late = Cli({"simulate", "--for", "1000", "--set", "RepeatCount=3", "--jitter", jitter, "--seed", "5"});
    ASSERT_EQ(late.Status, 0) << late.Err;
    const std::vector<std::string> a = Lines(plain.Out);
    const std::vector<std::string> b = Lines(late.Out);
    ASSERT_EQ(a.size(), b.size()) << jitter;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
      EXPECT_EQ(a[i].substr(13), b[i].substr(13)) << jitter;
      const std::int64_t by = Ms(b[i]) - Ms(a[i]);
      if (a[i].find(" key ") != std::string::npos || a[i].find(" digital ") != std::string::npos) {
        EXPECT_EQ(by, 0) << jitter << ": " << b[i];
      } else {
        EXPECT_GE(by, 0) << jitter << ": " << b[i];
        EXPECT_LE(by, std::stoll(jitter)) << jitter << ": " << b[i];
      }
    }
  }
}

}  // namespace
