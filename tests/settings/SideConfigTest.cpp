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

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(SideConfigDefaults, PortsAndSoundWithoutAFile) {
  testing_support::TempDir dir;
  SideConfig config;
  EXPECT_FALSE(config.Load(dir / SideConfigFileName));
  struct Case {
    const char* Port;
    const char* Device;
  };
  const Case cases[] = {{"COM1", "/dev/ttyS0"}, {"COM3", "/dev/ttyS2"},     {"COM9", "/dev/ttyS8"},
                        {"LPT1", "/dev/parport0"}, {"LPT2", "/dev/parport1"}, {"COM0", ""},
                        {"COM10", ""},            {"LPT3", ""}};
  for (const auto& c : cases) EXPECT_EQ(config.PortDevice(c.Port), c.Device) << c.Port;
  EXPECT_EQ(config.SoundOutput(), "auto");
}

TEST(SideConfigDefaults, PortNamesOfPortNumbers) {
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

TEST(SideConfigFile, NewFileGetsItsSections) {
  testing_support::TempDir dir;
  const fs::path path = dir / "vorel.ini";
  SideConfig config;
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
