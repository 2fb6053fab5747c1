// vorel-cli duration and render in the digital beacon's mode, and what they refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "digital/ReferenceTools.h"
#include "hw/audio/SignalAnalysis.h"
#include "support/TempDir.h"

namespace {

using vorel::testing_support::RunTool;

// GoogleTest builds a fresh fixture for every test, so each test has its own folder, while the
// cases looped over inside one test share it.
class DigitalCli : public testing::Test {
 protected:
  // Every call replaces vorel.ini. The temporary stream is destroyed at the end of its statement,
  // which flushes and closes the file before the tool starts. RunTool makes the folder current,
  // merges standard output and error into Out, and leaves Status at -1 if the tool is still
  // running when its 60 seconds are up.
  vorel::testing_support::ToolRun Cli(const std::string& ini, std::vector<std::string> args) {
    std::ofstream(FDir / "vorel.ini") << ini;
    std::vector<std::string> all{VOREL_CLI_PATH, "--settings", (FDir / "VOREL.SET").string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(all, FDir.Path(), 60);
  }
  // The extra text lands straight after dbm=, so its lines belong to [digital] until it opens a
  // section of its own, as "audio_hz=1400\n[audio]\nlevel=0.25\n" does.
  std::string Beacon(const std::string& mode, const std::string& more = "") {
    return "[mode]\ndigital=1\n[digital]\nmode=" + mode + "\ncall=G4ABC\ngrid=IO91\ndbm=37\n" + more;
  }
  vorel::testing_support::TempDir FDir;
};

// --mode chooses for one run: the digital mode over vorel.ini's, or a Morse mode instead.
TEST_F(DigitalCli, ModeChoosesForOneRun) {
  auto run = Cli(Beacon("wspr-2"), {"--mode", "FST4W-1800", "duration"});
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("Mode=FST4W-1800\n"), std::string::npos) << run.Out;
  // Here --mode follows the command, where the first run had it in front; both places must work.
  run = Cli(Beacon("wspr-2"), {"duration", "--mode", "qrss", "--set", "Texts1=E"});
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(run.Out.find("Mode="), std::string::npos) << "the Morse text's duration: " << run.Out;
  // The second Cli call wrote this text just before its run, so a difference means that the tool
  // stored the --mode choice in the file.
  std::ifstream kept(FDir / "vorel.ini");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), Beacon("wspr-2")) << "vorel.ini as written";
}

// The lengths: 162 symbols of 8192 and 160 of 134400 samples at 12 kHz.
TEST_F(DigitalCli, DurationGivesTheTransmissionAndItsPeriod) {
  struct Case {
    const char* Mode;
    const char* Lines;
  };
  // Seconds are symbols times samples per symbol over 12000: for FST4W-120, 160 x 8200 / 12000 =
  // 109.333. Mode= comes back in upper case however the settings spell it.
  const Case cases[] = {
      {"wspr-2", "Mode=WSPR-2\nMessage=G4ABC IO91 37\nTransmissionSeconds=110.592\nPeriodSeconds=120\n"},
      {"fst4w-120", "Mode=FST4W-120\nMessage=G4ABC IO91 37\nTransmissionSeconds=109.333\nPeriodSeconds=120\n"},
      {"FST4W-1800", "Mode=FST4W-1800\nMessage=G4ABC IO91 37\nTransmissionSeconds=1792.000\nPeriodSeconds=1800\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    const auto run = Cli(Beacon(c.Mode), {"duration"});
    EXPECT_EQ(run.Status, 0);
    // The whole output is compared, so an added line or a warning on standard error fails the case
    // as well.
    EXPECT_EQ(run.Out, std::string(c.Lines) + "StartSeconds=1.000\n");
  }
}

TEST_F(DigitalCli, RenderWritesTheWholePeriodWithTheFirstSymbolOneSecondIn) {
  const auto run = Cli(Beacon("wspr-2", "audio_hz=1400\n[audio]\nlevel=0.25\n"),
                       {"render", "--wav", (FDir / "w.wav").string()});
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("5760000 samples at 48000 Hz, WSPR-2 G4ABC IO91 37 at 1400.00 Hz"), std::string::npos)
      << run.Out;
  const auto sound = vorel::testing_support::ReadSound(FDir / "w.wav");
  ASSERT_EQ(sound.Rate, 48'000);
  // 120 s x 48000 = 5760000 samples, the count the tool printed. The indices below rely on this
  // length, hence the ASSERT.
  ASSERT_EQ(sound.Samples.size(), 120u * 48'000);
  // Peaks of the second before the first symbol, of the 162 symbols, and of the rest.
  constexpr std::size_t Start = 48'000;
  // The symbol length of 8192 samples is for 12 kHz, so at 48 kHz it is four times as long. The
  // symbols end at 48000 + 5308416 = 5356416, leaving 403584 samples that must be silent.
  constexpr std::size_t End = Start + 162 * 8192 * 4;
  double before = 0;
  double during = 0;
  double after = 0;
  for (std::size_t n = 0; n < sound.Samples.size(); ++n) {
    // The conditional yields a reference, so the line below updates the peak of whichever stretch
    // n falls in.
    double& peak = n < Start ? before : n < End ? during : after;
    peak = std::max(peak, std::abs(sound.Samples[n]));
  }
  EXPECT_EQ(before, 0);
  EXPECT_NEAR(during, 0.25, 1e-3);
  EXPECT_EQ(after, 0);
}

TEST_F(DigitalCli, WhatCannotBeSentIsRefusedByName) {
  struct Case {
    std::string Ini;
    std::vector<std::string> Args;
    const char* Says;
  };
  // Settings are spelled out where a case needs other values than Beacon's fixed ones. The last
  // two cases switch the digital mode on with --mode alone, and the [digital] keys are still
  // checked.
  const Case cases[] = {
      {"[mode]\ndigital=1\n[digital]\nmode=wspr-2\ncall=G4ABC/P\ngrid=IO91\ndbm=37\n", {"duration"},
       "vorel.ini [digital] call=G4ABC/P: a callsign with \"/\""},
      {"[mode]\ndigital=1\n[digital]\nmode=wspr-2\ncall=G4ABC\ngrid=IO91\ndbm=38\n", {"render", "--wav", "x.wav"},
       "vorel.ini [digital] dbm=38: WSPR carries only powers ending in 0, 3 or 7 dBm"},
      {"[mode]\ndigital=on\n", {"duration"}, "vorel.ini [mode] digital=on: use 1"},
      {Beacon("fst4w-120", "audio_hz=4999\n"), {"render", "--wav", "x.wav", "--rate", "8000"},
       "render --rate 8000: FST4W-120's tones at 4999"},
      {Beacon("fst4w-120"), {"render", "--wav", "x.wav", "--rate", "12k"}, "render --rate takes a sample rate"},
      {"", {"render", "--wav", "x.wav", "--rate", "12000"}, "render --rate is for the digital beacon"},
      {Beacon("wspr-2"), {"render", "--wav", "x.wav", "--at", "12:00:00"},
       "render --at is for the Morse modes: the digital beacon renders one whole period"},
      {"[mode]\ndigital=1\n[digital]\nmode=wspr-2\ncall=G4ABC\ngrid=IO91\ndbm=38\n", {"preview", "--png", "x.wav"},
       "vorel.ini [digital] dbm=38: WSPR carries only powers ending in 0, 3 or 7 dBm"},
      {"", {"--mode", "fst4w-300", "duration"}, "vorel.ini [digital] has no call=: give the station's callsign"},
      {"[mode]\ndigital=0\n[digital]\nmode=fst4w-300\ncall=G4ABC\ngrid=IO91\ndbm=38\n", {"--mode", "wspr-2", "duration"},
       "vorel.ini [digital] dbm=38: WSPR carries only powers ending in 0, 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ini);
    const auto run = Cli(c.Ini, c.Args);
    // Status 2 tells a refusal from RunTool's 127, when the program could not be started, and from
    // -1 for a timeout.
    EXPECT_EQ(run.Status, 2) << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
    // The relative x.wav resolves to this folder because RunTool changes into it. A refused
    // command must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(FDir / "x.wav"));
  }
}

}  // namespace
