#include "settings/SideConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace vorel::settings {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// Load.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(SideConfigDefaults, PortsAndSoundWithoutAFile) {
  testing_support::TempDir dir;
  SideConfig config;
  EXPECT_FALSE(config.Load(dir / SideConfigFileName));
  struct Case {
    const char* Port;
    const char* Device;
  };
  // Devices count from 0 and ports from 1, so COM3 is ttyS2. Names outside COM1 to COM9 and LPT1
  // to LPT2 have no default and give an empty string.
  const Case cases[] = {{"COM1", "/dev/ttyS0"}, {"COM3", "/dev/ttyS2"},     {"COM9", "/dev/ttyS8"},
                        {"LPT1", "/dev/parport0"}, {"LPT2", "/dev/parport1"}, {"COM0", ""},
                        {"COM10", ""},            {"LPT3", ""}};
  for (const auto& c : cases) EXPECT_EQ(config.PortDevice(c.Port), c.Device) << c.Port;
  EXPECT_EQ(config.SoundOutput(), "auto");
}

TEST(SideConfigDefaults, PortNamesOfPortNumbers) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int n = 0; n <= 255; ++n) {
    const std::string name = SideConfig::PortName(static_cast<std::uint8_t>(n));
    const std::string expected = n >= 1 && n <= 9 ? "COM" + std::to_string(n)
                                 : n == 20        ? "LPT1"
                                 : n == 21        ? "LPT2"
                                                  : "";
    EXPECT_EQ(name, expected) << n;
  }
}

TEST(SideConfigFile, ReadsValuesWithoutRegardToCaseOrSpaces) {
  testing_support::TempDir dir;
  // The text mixes line endings, letter case and stray spaces on purpose; neither the spaces nor
  // the carriage return may end up in the device name.
  WriteText(dir / "vorel.ini",
            "; my station\r\n"
            "[Ports]\r\n"
            "  com1 = /dev/ttyUSB0  \r\n"
            "LPT1=\r\n"
            "[sound]\n"
            "output=PCSpeaker\n");
  SideConfig config;
  ASSERT_TRUE(config.Load(dir / "vorel.ini"));
  EXPECT_EQ(config.PortDevice("COM1"), "/dev/ttyUSB0");
  EXPECT_EQ(config.PortDevice("LPT1"), "/dev/parport0") << "an empty value is the default";
  EXPECT_EQ(config.SoundOutput(), "pcspeaker");

  // An unknown or empty output falls back to "auto" when it is read.
  for (const char* odd : {"beeper", "", "auto"}) {
    config.SetSoundOutput(odd);
    EXPECT_EQ(config.SoundOutput(), "auto") << odd;
  }
}

TEST(SideConfigFile, RewriteKeepsCommentsUnknownKeysAndOrder) {
  testing_support::TempDir dir;
  const fs::path path = dir / "vorel.ini";
  WriteText(path,
            "; my station\n"
            "[ports]\n"
            "COM1=/dev/ttyUSB0\n"
            "\n"
            "; the speaker\n"
            "[sound]\n"
            "output=console\n"
            "volume=3\n"
            "[rig]\n"
            "name=homebrew\n");
  SideConfig config;
  ASSERT_TRUE(config.Load(path));
  config.SetPortDevice("com1", "/dev/ttyACM0");
  config.SetPortDevice("LPT2", "/dev/parport3");
  config.SetSoundOutput("none");
  config.SetValue("extra", "key", "value");
  ASSERT_TRUE(config.Save(path));
  EXPECT_EQ(ReadText(path),
            "; my station\n"
            "[ports]\n"
            "COM1=/dev/ttyACM0\n"
            "LPT2=/dev/parport3\n"
            "\n"
            "; the speaker\n"
            "[sound]\n"
            "output=none\n"
            "volume=3\n"
            "[rig]\n"
            "name=homebrew\n"
            "\n"
            "[extra]\n"
            "key=value\n");

  SideConfig again;
  ASSERT_TRUE(again.Load(path));
  EXPECT_EQ(again.PortDevice("LPT2"), "/dev/parport3");
  EXPECT_EQ(again.Value("rig", "name"), "homebrew");
}

// [timetable] slot= stands once per slot; any other key set twice is still a
// slip that would leave one of the values unused.
TEST(SideConfigFile, RepeatedSlotLinesAreKeptWithTheirLines) {
  testing_support::TempDir dir;
  WriteText(dir / "vorel.ini",
            "[timetable]\n"
            "cycle=60\n"
            "slot=00:00 qrss   ; grabbers\n"
            "; the digital part\n"
            "SLOT=10:00 wspr-2\n");
  SideConfig config;
  ASSERT_TRUE(config.Load(dir / "vorel.ini")) << config.Problem();
  const std::vector<SideConfig::Entry> entries = config.Entries("Timetable");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].Value, "00:00 qrss");
  EXPECT_EQ(entries[1].FileLine, 3u);
  EXPECT_EQ(entries[2].Value, "10:00 wspr-2");
  EXPECT_EQ(entries[2].FileLine, 5u);

  WriteText(dir / "twice.ini", "[timetable]\ncycle=60\ncycle=30\n");
  EXPECT_FALSE(config.Load(dir / "twice.ini"));
  EXPECT_NE(config.Refusal().find("line 3 sets [timetable] cycle again (line 2 set it first)"), std::string::npos)
      << config.Refusal();
  EXPECT_EQ(config.Problem().find(config.Refusal()), 0u);
}

// Rewriting the slots keeps each line's comment where a slot stays, drops
// the lines of slots gone and puts new ones after the last.
TEST(SideConfigFile, SetValuesRewritesRepeatedKeysInPlace) {
  const std::string head = "[timetable]\ncycle=60\n";
  struct Case {
    const char* Name;
    std::string Before;
    std::vector<std::string> Slots;
    std::string After;
  };
  const Case cases[] = {
      {"same count", head + "slot=00:00 qrss ; a\nslot=10:00 wspr-2 ; b\n[sound]\noutput=none\n",
       {"00:00 dfcw", "20:00 wspr-2"},
       head + "slot=00:00 dfcw ; a\nslot=20:00 wspr-2 ; b\n[sound]\noutput=none\n"},
      {"fewer", head + "slot=00:00 qrss ; a\n; note\nslot=10:00 wspr-2 ; b\n", {"05:00 qrss"},
       head + "slot=05:00 qrss ; a\n; note\n"},
      {"none left", head + "slot=00:00 qrss\n", {}, head},
      {"more", head + "slot=00:00 qrss ; a\n[sound]\noutput=none\n", {"00:00 qrss", "10:00 wspr-2", "20:00 dfcw"},
       head + "slot=00:00 qrss ; a\nslot=10:00 wspr-2\nslot=20:00 dfcw\n[sound]\noutput=none\n"},
      {"first ones", head + "\n[sound]\noutput=none\n", {"00:00 qrss", "10:00 wspr-2"},
       head + "slot=00:00 qrss\nslot=10:00 wspr-2\n\n[sound]\noutput=none\n"},
      {"new section", "[sound]\noutput=none\n", {"00:00 qrss", "10:00 wspr-2"},
       "[sound]\noutput=none\n\n[timetable]\nslot=00:00 qrss\nslot=10:00 wspr-2\n"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    WriteText(dir / "vorel.ini", c.Before);
    SideConfig config;
    ASSERT_TRUE(config.Load(dir / "vorel.ini")) << c.Name << ": " << config.Problem();
    config.SetValues("timetable", "slot", c.Slots);
    ASSERT_TRUE(config.Save(dir / "vorel.ini")) << c.Name;
    EXPECT_EQ(ReadText(dir / "vorel.ini"), c.After) << c.Name;
    SideConfig again;
    ASSERT_TRUE(again.Load(dir / "vorel.ini")) << c.Name << ": " << again.Problem();
    std::vector<std::string> read;
    for (const SideConfig::Entry& e : again.Entries("timetable"))
      if (e.Key == "slot") read.push_back(e.Value);
    EXPECT_EQ(read, c.Slots) << c.Name;
  }
}

TEST(SideConfigFile, NewFileGetsItsSections) {
  testing_support::TempDir dir;
  const fs::path path = dir / "vorel.ini";
  SideConfig config;
  // The failed load does not prevent a later save, which creates the file with only the values
  // that were set.
  EXPECT_FALSE(config.Load(path));
  config.SetPortDevice("COM2", "/dev/ttyUSB1");
  config.SetSoundOutput("pcspeaker");
  ASSERT_TRUE(config.Save(path));
  EXPECT_EQ(ReadText(path), "[ports]\nCOM2=/dev/ttyUSB1\n\n[sound]\noutput=pcspeaker\n");
  std::error_code error;
  EXPECT_FALSE(config.Save(dir / "missing" / "vorel.ini", error));
  EXPECT_TRUE(error);
}

}  // namespace
}  // namespace vorel::settings
