#include "settings/ClockConfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace vorel::settings {
namespace {

TEST(ClockConfig, OnlyUtcReadsAsUtc) {
  struct Case {
    const char* File;  // vorel.ini as a user wrote it; nullptr: no file
    bool Utc;
  };
  const Case cases[] = {
      {nullptr, false},                    // the files of existing users
      {"[clock]\n", false},                // the section without the key
      {"[clock]\ntime=local\n", false},
      {"[clock]\ntime=utc\n", true},
      {"[clock]\ntime=UTC\n", true},
      {"[clock]\ntime = utc \n", true},    // spaced as people write it
      {"[clock]\ntime=gmt\n", false},      // unknown: local, as before the choice
      {"[clock]\ntime=utc+1\n", false},
      {"[ports]\ntime=utc\n", false},      // another section's key
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    if (c.File != nullptr) std::ofstream(dir / "vorel.ini") << c.File;
    SideConfig side;
    (void)side.Load(dir / "vorel.ini");
    EXPECT_EQ(ClockIsUtc(side), c.Utc) << (c.File ? c.File : "no file");
  }
}

TEST(ClockConfig, TheChoiceIsWrittenAndKeepsTheRestOfTheFile) {
  testing_support::TempDir dir;
  std::ofstream(dir / "vorel.ini") << "[ports]\nCOM1=/dev/ttyUSB0\n; my clock\n[clock]\ntime=local\n";
  SideConfig side;
  ASSERT_TRUE(side.Load(dir / "vorel.ini"));
  for (const bool utc : {true, false, true}) {
    SetClockUtc(side, utc);
    ASSERT_TRUE(side.Save(dir / "vorel.ini"));
    SideConfig again;
    ASSERT_TRUE(again.Load(dir / "vorel.ini"));
    EXPECT_EQ(ClockIsUtc(again), utc);
    EXPECT_EQ(again.PortDevice("COM1"), "/dev/ttyUSB0");
  }
  EXPECT_EQ(testing_support::ReadFile(dir / "vorel.ini"), "[ports]\nCOM1=/dev/ttyUSB0\n; my clock\n[clock]\ntime=utc\n");
}

}  // namespace
}  // namespace vorel::settings
