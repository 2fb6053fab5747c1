/*
 * Checks how [cat], [gpio] and the GPIO port choice are read from ini text, and how that choice
 * lives beside the binary settings file. The table tests feed text to the readers through
 * SideConfigOf and compare both the values and the problem text, since a bad value yields a
 * fallback plus a message, not a failure. The GPIO choice is split in two: the settings file
 * stores port 0, and ApplyPortChoice turns that into GpioPortNumber when the ini says port=gpio.
 * So the settings must be loaded before the choice is applied.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "settings/OutputConfig.h"
#include "settings/PortRef.h"
#include "settings/SettingsFile.h"
#include "support/SideConfigText.h"
#include "support/TempDir.h"

namespace vorel::settings {
namespace {

using testing_support::SideConfigOf;

// No problem when has is empty, else one that names it.
void ExpectProblem(const std::string& problem, const char* has, const char* name) {
  // The empty case needs its own branch: a search for "" succeeds in any string, so it would let
  // an unexpected problem pass. Otherwise only the telling part is looked for, which leaves the
  // rest of the wording free.
  if (*has == '\0')
    EXPECT_EQ(problem, "") << name;
  else
    EXPECT_NE(problem.find(has), std::string::npos) << name << ": " << problem;
}

struct CatCase {
  const char* Name;
  const char* Ini;
  int Model;
  const char* Device;
  int Speed;
  CatPttMode Ptt;
  // Not the same as Ptt being Cat: without a [cat] section Ptt is Cat but nothing is wanted.
  // ptt=none also makes it false, while a section with an unusable value still wants PTT.
  bool PttWanted;
  const char* ProblemHas;  // "" when the values are usable
};

TEST(CatConfigRead, ValuesDefaultsAndGarbage) {
  // An unusable number reads as 0 and an unusable ptt as Cat, with the problem quoting the entry.
  // rig=2 without a device gets localhost:4532, but a device without a rig is kept and reported.
  // The serial rig row shows that section, key and ptt words match in any case.
  const CatCase cases[] = {
      {"no section", "", 0, "", 0, CatPttMode::Cat, false, ""},
      {"rigctld default address", "[cat]\nrig=2\n", 2, "localhost:4532", 0, CatPttMode::Cat, true, ""},
      {"serial rig", "[CAT]\nRig = 1035\ndevice=/dev/ttyUSB0\nspeed=38400\nptt=CAT\n", 1035, "/dev/ttyUSB0",
       38400, CatPttMode::Cat, true, ""},
      {"rigctld elsewhere", "[cat]\nrig=2\ndevice=shack-pi:4533\n", 2, "shack-pi:4533", 0, CatPttMode::Cat,
       true, ""},
      {"rig without PTT", "[cat]\nrig=2\nptt=none\n", 2, "localhost:4532", 0, CatPttMode::None, false, ""},
      {"model not a number", "[cat]\nrig=IC-7300\n", 0, "", 0, CatPttMode::Cat, true, "rig=IC-7300"},
      {"model zero", "[cat]\nrig=0\n", 0, "", 0, CatPttMode::Cat, true, "rig=0"},
      {"model negative", "[cat]\nrig=-2\n", 0, "", 0, CatPttMode::Cat, true, "rig=-2"},
      {"model too large", "[cat]\nrig=99999999999999999999\n", 0, "", 0, CatPttMode::Cat, true, "rig=9999"},
      {"speed garbage", "[cat]\nrig=1035\ndevice=/dev/ttyUSB0\nspeed=fast\n", 1035, "/dev/ttyUSB0", 0,
       CatPttMode::Cat, true, "speed=fast"},
      {"ptt garbage", "[cat]\nrig=2\nptt=vox\n", 2, "localhost:4532", 0, CatPttMode::Cat, true, "ptt=vox"},
      {"device without rig", "[cat]\ndevice=/dev/ttyUSB0\n", 0, "/dev/ttyUSB0", 0, CatPttMode::Cat, true,
       "no rig="},
  };
  for (const CatCase& c : cases) {
    const CatConfig cat = ReadCatConfig(SideConfigOf(c.Ini));
    EXPECT_EQ(cat.RigModel, c.Model) << c.Name;
    EXPECT_EQ(cat.Device, c.Device) << c.Name;
    EXPECT_EQ(cat.SpeedBaud, c.Speed) << c.Name;
    EXPECT_EQ(cat.Ptt, c.Ptt) << c.Name;
    EXPECT_EQ(cat.PttWanted(), c.PttWanted) << c.Name;
    ExpectProblem(cat.Problem, c.ProblemHas, c.Name);
  }
}

struct GpioCase {
  const char* Name;
  const char* Ini;
  const char* Chip;
  // 0 is both a valid line, as in "chip by path", and the fallback for a missing or bad entry.
  // Only the problem text tells them apart.
  unsigned Key;
  unsigned Ptt;
  bool ActiveLow;
  const char* ProblemHas;
};

TEST(GpioConfigRead, ValuesDefaultsAndGarbage) {
  const GpioCase cases[] = {
      {"pi header", "[gpio]\nchip=gpiochip0\nkey=17\nptt=27\n", "gpiochip0", 17, 27, false, ""},
      {"default chip, active low", "[GPIO]\nKEY=5\nptt = 6\nactive_low=1\n", "gpiochip0", 5, 6, true, ""},
      {"chip by path", "[gpio]\nchip=/dev/gpiochip4\nkey=0\nptt=1\nactive_low=0\n", "/dev/gpiochip4", 0, 1,
       false, ""},
      {"no section", "", "gpiochip0", 0, 0, false, "no key="},
      {"no ptt line", "[gpio]\nkey=17\n", "gpiochip0", 17, 0, false, "no ptt="},
      {"key garbage", "[gpio]\nkey=GPIO17\nptt=27\n", "gpiochip0", 0, 27, false, "key=GPIO17"},
      {"negative offset", "[gpio]\nkey=17\nptt=-1\n", "gpiochip0", 17, 0, false, "ptt=-1"},
      {"offset beyond 32 bits", "[gpio]\nkey=4294967296\nptt=1\n", "gpiochip0", 0, 1, false,
       "key=4294967296"},
      {"same line twice", "[gpio]\nkey=17\nptt=17\n", "gpiochip0", 17, 17, false, "same line 17"},
      {"active_low garbage", "[gpio]\nkey=17\nptt=27\nactive_low=yes\n", "gpiochip0", 17, 27, false,
       "active_low=yes"},
  };
  for (const GpioCase& c : cases) {
    const GpioConfig gpio = ReadGpioConfig(SideConfigOf(c.Ini));
    EXPECT_EQ(gpio.Chip, c.Chip) << c.Name;
    EXPECT_EQ(gpio.KeyLine, c.Key) << c.Name;
    EXPECT_EQ(gpio.PttLine, c.Ptt) << c.Name;
    EXPECT_EQ(gpio.ActiveLow, c.ActiveLow) << c.Name;
    ExpectProblem(gpio.Problem, c.ProblemHas, c.Name);
  }
}

TEST(GpioPortChoice, FileKeepsItsNumbersAndIniCarriesGpio) {
  struct Case {
    const char* Ini;
    std::uint8_t FromFile;
    std::uint8_t InMemory;
  };
  // The ini choice counts only when the file holds 0. A COM or LPT number there wins over
  // port=gpio, and an empty or absent port= changes nothing.
  const Case cases[] = {
      {"[ports]\nport=gpio\n", 0, GpioPortNumber},
      {"[ports]\nport=GPIO\n", 0, GpioPortNumber},
      {"[ports]\nport=gpio\n", 3, 3},    // another program chose COM3 since
      {"[ports]\nport=gpio\n", 21, 21},  // ... or LPT2
      {"[ports]\nport=\n", 0, 0},
      {"", 1, 1},
  };
  for (const Case& c : cases) {
    KeyerSettings s;
    s.PortNumber = c.FromFile;
    ApplyPortChoice(s, SideConfigOf(c.Ini));
    // The braces turn the 8-bit number into an int, so that it prints as digits and not as a
    // character.
    EXPECT_EQ(s.PortNumber, c.InMemory) << c.Ini << int{c.FromFile};
  }
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  // Just one number is mapped to 0; the others go to the file unchanged.
  for (int n = 0; n <= 255; ++n) {
    const auto number = static_cast<std::uint8_t>(n);
    EXPECT_EQ(FilePortNumber(number), number == GpioPortNumber ? 0 : number) << n;
  }
}

// The GPIO choice decodes as its own kind, never as an LPT beyond LPT2, and
// has no register base for the parallel-port pin operations.
TEST(GpioPortChoice, DecodesAsTheGpioPort) {
  struct Case {
    std::uint8_t Number;
    PortRef::Kind Kind;
    const char* Name;
    const char* KindWord;
    std::uint16_t LptBase;
  };
  // A port of kind None still gives "serial" as its kind word, so that word cannot tell whether a
  // port is chosen. Only the LPT2 row has a register base, 0x278.
  const Case cases[] = {
      {GpioPortNumber, PortRef::Kind::Gpio, "GPIO", "GPIO", 0},
      {21, PortRef::Kind::Parallel, "LPT2", "parallel", 0x278},
      {3, PortRef::Kind::Serial, "COM3", "serial", 0},
      {0, PortRef::Kind::None, "", "serial", 0},
  };
  for (const Case& c : cases) {
    const PortRef port = PortRef::Of(c.Number);
    EXPECT_EQ(port.Type, c.Kind) << int{c.Number};
    EXPECT_EQ(port.Gpio(), c.Kind == PortRef::Kind::Gpio) << int{c.Number};
    EXPECT_EQ(port.Name(), c.Name) << int{c.Number};
    EXPECT_EQ(port.KindWord(), c.KindWord) << int{c.Number};
    EXPECT_EQ(port.LptBase(), c.LptBase) << int{c.Number};
  }
  EXPECT_EQ(SideConfig::PortName(GpioPortNumber), "") << "the chip is in [gpio], not in [ports]";
}

// Through the 900-byte file and back: the file holds 0, vorel.ini the choice.
TEST(GpioPortChoice, SurvivesTheSettingsFileWithoutANewNumberInIt) {
  testing_support::TempDir dir;
  KeyerSettings s;
  s.PortNumber = GpioPortNumber;
  SettingsFile file;
  ASSERT_TRUE(file.Save(dir / SettingsFileName, s));
  std::ifstream in(dir / SettingsFileName, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // ASSERT, because the next lines index into bytes and a short file would be read past its end.
  ASSERT_EQ(bytes.size(), SettingsFileSize);
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(bytes[4], 0);

  KeyerSettings read;
  ASSERT_TRUE(SettingsFile().Load(dir / SettingsFileName, read));
  // The file alone cannot tell GPIO from no port; the ini text applied next makes the difference.
  EXPECT_EQ(read.PortNumber, 0);
  ApplyPortChoice(read, SideConfigOf("[ports]\nport=gpio\n"));
  EXPECT_EQ(read.PortNumber, GpioPortNumber);
}

TEST(GpioPortChoice, ChoosingWritesPortAndChipInPlace) {
  SideConfig config = SideConfigOf("; station\n[ports]\nCOM1=/dev/ttyUSB0\n");
  SetGpioPortChosen(config, true);
  WriteGpioChip(config, "gpiochip4");
  EXPECT_TRUE(GpioPortChosen(config));
  // Adding port= to the section must leave the COM1 line in it alone.
  EXPECT_EQ(config.Value("ports", "COM1"), "/dev/ttyUSB0");
  EXPECT_EQ(ReadGpioConfig(config).Chip, "gpiochip4");
  SetGpioPortChosen(config, false);
  EXPECT_FALSE(GpioPortChosen(config));

  // Turning off a choice that was never made must not touch the text, so the saved file is
  // compared whole: an empty Value alone could also mean that a bare port= line was added.
  SideConfig untouched = SideConfigOf("[ports]\nCOM1=/dev/ttyUSB0\n");
  SetGpioPortChosen(untouched, false);
  EXPECT_EQ(untouched.Value("ports", "port"), "") << "no port= line is added for a COM or LPT choice";
  testing_support::TempDir dir;
  ASSERT_TRUE(untouched.Save(dir / "vorel.ini"));
  std::ifstream in(dir / "vorel.ini");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[ports]\nCOM1=/dev/ttyUSB0\n");
}

}  // namespace
}  // namespace vorel::settings
