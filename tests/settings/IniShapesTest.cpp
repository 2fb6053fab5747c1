// vorel.ini as people's editors write it: every shape either reads as the
// user wrote it or is refused with the file named; none falls back to a
// default device in silence.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "settings/AudioConfig.h"
#include "settings/ClockConfig.h"
#include "settings/DigitalConfig.h"
#include "settings/ModeConfig.h"
#include "settings/OutputConfig.h"
#include "settings/SideConfig.h"
#include "support/TempDir.h"

namespace vorel::settings {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps \r and \n exactly as given on every platform. The stream is a temporary, so
// the file is flushed and closed at the end of the statement and a Load straight after sees all
// the bytes. A failed open is not reported here.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Binary here too, so line ends compare byte for byte with what was written. A file that cannot be
// opened gives "" just as an empty one does.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// vorel.ini at path holding bytes, loaded; a refusal fails the test.
SideConfig LoadedIni(const fs::path& path, const std::string& bytes) {
  WriteBytes(path, bytes);
  SideConfig config;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
  // in a function that returns one. After a refusal the test is marked failed, but the caller
  // still gets the config and goes on.
  EXPECT_TRUE(config.Load(path)) << config.Problem();
  return config;
}

// UTF-16 little-endian of an ASCII text, as Windows' Notepad saves "Unicode".
std::string Utf16Le(const std::string& text, bool mark) {
  std::string out = mark ? "\xFF\xFE" : "";
  // Appending a zero high byte is right for ASCII only: '[' becomes 5B 00. Any other character
  // would need a real conversion.
  for (const char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

struct ShapeCase {
  const char* Name;
  // A std::string and not a char pointer, so that NUL bytes inside the text count as content
  // instead of ending it.
  std::string Bytes;
  const char* Com1;  // the device COM1 resolves to; "" when it must not be guessed
  const char* Com2;
  const char* Refusal;  // nullptr when read; else what the message says after the path
};

// Sets COM1 alone, so a case built on it also shows COM2 at its default. It must stay above
// ShapeCases: both are built at run time, in the order they are defined.
const std::string Plain = "[ports]\nCOM1=/dev/ttyUSB0\n";

const ShapeCase ShapeCases[] = {
    {"Lf", Plain, "/dev/ttyUSB0", "/dev/ttyS1", nullptr},
    {"CrLf", "[ports]\r\nCOM1=/dev/ttyUSB0\r\nCOM2=/dev/ttyUSB1\r\n", "/dev/ttyUSB0", "/dev/ttyUSB1",
     nullptr},
    {"CrOnly", "[ports]\rCOM1=/dev/ttyUSB0\rCOM2=/dev/ttyUSB1\r", "/dev/ttyUSB0", "/dev/ttyUSB1", nullptr},
    {"MixedEnds", "[ports]\r\nCOM1=/dev/ttyUSB0\rCOM2=/dev/ttyUSB1\n", "/dev/ttyUSB0", "/dev/ttyUSB1",
     nullptr},
    {"NoLastEnd", "[ports]\nCOM1=/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyS1", nullptr},
    {"Utf8Mark", "\xEF\xBB\xBF" + Plain, "/dev/ttyUSB0", "/dev/ttyS1", nullptr},
    {"Utf8MarkCrLf", "\xEF\xBB\xBF[ports]\r\nCOM1=/dev/ttyUSB0\r\n", "/dev/ttyUSB0", "/dev/ttyS1", nullptr},
    {"HeaderComment", "[ports]   ; adapters\nCOM1=/dev/ttyUSB0\n", "/dev/ttyUSB0", "/dev/ttyS1", nullptr},
    {"HeaderHashComment", "[ports]\t# adapters\nCOM1=/dev/ttyUSB0\n", "/dev/ttyUSB0", "/dev/ttyS1", nullptr},
    {"ValueComment", "[ports]\nCOM1=/dev/ttyUSB0 ; the FTDI cable\nCOM2 = /dev/ttyUSB1\t# spare\n",
     "/dev/ttyUSB0", "/dev/ttyUSB1", nullptr},
    {"EmptyValueWithComment", "[ports]\nCOM1= ; not wired\n", "/dev/ttyS0", "/dev/ttyS1", nullptr},
    {"NonAsciiComment", "; Stationsrechner für 136 kHz\n" + Plain, "/dev/ttyUSB0", "/dev/ttyS1", nullptr},
    {"Utf16WithMark", Utf16Le(Plain, true), "", "", " is UTF-16 text; save it as UTF-8"},
    {"Utf16BigEndianMark", "\xFE\xFF" + std::string("\0[", 2), "", "", " is UTF-16 text; save it as UTF-8"},
    {"Utf16WithoutMark", Utf16Le(Plain, false), "", "",
     " holds a NUL byte (line 1), so it is not text; save it as UTF-8"},
    {"NulInside", "[ports]\nCOM1=/dev/tty" + std::string(1, '\0') + "USB0\n", "", "",
     " holds a NUL byte (line 2), so it is not text; save it as UTF-8"},
    {"Latin1", "[ports]\n; f\xFCr\nCOM1=/dev/ttyUSB0\n", "", "",
     " is not UTF-8 text (line 2); save it as UTF-8"},
    {"NotALine", "[ports]\nCOM1 /dev/ttyUSB0\n", "", "",
     " line 2 \"COM1 /dev/ttyUSB0\" is neither [section], key=value nor a comment (; or #)"},
    {"BeforeAnySection", "COM1=/dev/ttyUSB0\n[ports]\n", "", "",
     " line 1 \"COM1=/dev/ttyUSB0\" stands before any [section]"},
    {"SetTwice", "[ports]\nCOM1=/dev/ttyUSB0\n[sound]\n[Ports]\ncom1=/dev/ttyUSB1\n", "", "",
     " line 5 sets [Ports] com1 again (line 2 set it first)"},
    {"SectionTwice", "[ports]\nCOM1=/dev/ttyUSB0\n[sound]\noutput=none\n[ports]\nCOM2=/dev/ttyUSB1\n",
     "/dev/ttyUSB0", "/dev/ttyUSB1", nullptr},
    {"HighPorts", "[ports]\nCOM16=/dev/ttyUSB5\nLPT3=/dev/parport2\nport=\n", "/dev/ttyS0", "/dev/ttyS1",
     nullptr},
    {"PortsKeySlip", "[ports]\nCOM01=/dev/ttyUSB0\n", "", "",
     " line 2 [ports] has no key COM01 (COM1 to COM16, LPT1 to LPT16, port)"},
    {"PortsKeyColon", "[ports]\nCOM1:=/dev/ttyUSB0\n", "", "",
     " line 2 [ports] has no key COM1: (COM1 to COM16, LPT1 to LPT16, port)"},
    {"PortsKeyTooHigh", "[ports]\nCOM17=/dev/ttyUSB0\n", "", "",
     " line 2 [ports] has no key COM17 (COM1 to COM16, LPT1 to LPT16, port)"},
    {"OpenHeader", "[ports\nCOM1=/dev/ttyUSB0\n", "", "",
     " line 1 \"[ports\" is neither [section], key=value nor a comment (; or #)"},
};

// gtest builds a new fixture object for each case, so each has a Dir of its own.
class IniShape : public ::testing::TestWithParam<ShapeCase> {
 protected:
  testing_support::TempDir Dir;
};

TEST_P(IniShape, EachPortResolvesToTheDeviceWrittenOrToNone) {
  const ShapeCase& c = GetParam();
  const fs::path path = Dir / SideConfigFileName;
  WriteBytes(path, c.Bytes);
  SideConfig config;
  EXPECT_EQ(config.Load(path), c.Refusal == nullptr);
  // After a refusal this must be "" and not /dev/ttyS0: the unread file may name another device,
  // and opening the default could key the wrong one.
  EXPECT_EQ(config.PortDevice("COM1"), c.Com1);
  EXPECT_EQ(config.PortDevice("COM2"), c.Com2);
  if (c.Refusal == nullptr) {
    EXPECT_EQ(config.Problem(), "");
    EXPECT_EQ(config.UnknownDeviceReason("COM2"), "");
    // What follows holds for refused files only.
    return;
  }
  EXPECT_EQ(config.Problem(),
            path.string() + c.Refusal + "; the defaults are used for this run and the file is left as it is");
  EXPECT_EQ(
      config.UnknownDeviceReason("COM1"),
      "COM1 is not opened at its default device /dev/ttyS0: vorel.ini, which may name another, could not be "
      "read");
  // Gives the config a change worth saving. It holds defaults after the refusal, so a Save that
  // went through would replace the user's lines with them; Save must fail and leave each byte
  // alone.
  config.SetSoundOutput("none");
  std::error_code error;
  EXPECT_FALSE(config.Save(path, error));
  EXPECT_EQ(ReadBytes(path), c.Bytes) << "never saved over";
}

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only; gtest rejects blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(Shapes, IniShape, ::testing::ValuesIn(ShapeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A comment after a value in each section is read the way [ports] reads it.
TEST(IniValueComments, EverySectionReadsTheValueBeforeTheComment) {
  testing_support::TempDir dir;
  const fs::path path = dir / SideConfigFileName;
  // Some keys recur with different values, so a read from the wrong section shows: output is none
  // in [sound] and default in [audio], and ptt is key, none and 27 in [audio], [cat] and [gpio].
  // Blanks and tabs both come before the marks, after headers as well as values.
  SideConfig config = LoadedIni(path,
                                "[clock]   ; how times are shown\n"
                                "time=utc ; the beacon runs on UTC\n"
                                "[sound] # the speaker\n"
                                "output=none ; silent\n"
                                "[audio]\n"
                                "output=default   ; the system's card\n"
                                "tone_hz=1000.00 ; audio tone\n"
                                "shift_hz=4.00\t# FSK shift\n"
                                "ramp_ms=8 ; soft edges\n"
                                "level=0.25 ; quiet\n"
                                "ptt=key ; the key line keys the PTT\n"
                                "[cat]\n"
                                "rig=2 ; rigctld\n"
                                "device=localhost:4532 ; on this machine\n"
                                "ptt=none ; keyed otherwise\n"
                                "[gpio]\n"
                                "chip=gpiochip1 ; the expander\n"
                                "key=17 ; pin 11\n"
                                "ptt=27 ; pin 13\n"
                                "active_low=1 ; relays pull down\n"
                                "[mode]\n"
                                "fskcw=1 ; two tones\n"
                                "digital=0 ; the Morse mode for now\n"
                                "[digital]   ; WSPR when chosen\n"
                                "mode=fst4w-300 ; five minutes\n"
                                "call=G4ABC ; the station\n"
                                "grid=IO91 # locator\n"
                                "dbm=37 ; 5 W\n"
                                "audio_hz=1500.00 ; tone 0\n"
                                "share=50 ; every other period\n");
  EXPECT_TRUE(ClockIsUtc(config));
  EXPECT_EQ(config.SoundOutput(), "none");
  const AudioConfig audio = ReadAudioConfig(config);
  EXPECT_EQ(audio.Output, "default");
  // Frequencies are held in hundredths of a hertz: 1000.00 becomes 100000 and the shift of 4.00
  // becomes 400.
  EXPECT_EQ(audio.ToneCentiHz, 100'000);
  EXPECT_EQ(audio.ShiftCentiHz, 400);
  EXPECT_EQ(audio.RampMs, 8);
  // An exact comparison works because 0.25 is a power of two and has no rounding error in binary.
  EXPECT_EQ(audio.Level, 0.25);
  EXPECT_EQ(audio.Ptt, AudioPtt::KeyLine);
  const CatConfig cat = ReadCatConfig(config);
  // A comment left in the value would show here, since "2 ; rigctld" is not a number.
  EXPECT_EQ(cat.Problem, "");
  EXPECT_EQ(cat.RigModel, 2);
  EXPECT_EQ(cat.Device, "localhost:4532");
  EXPECT_EQ(cat.Ptt, CatPttMode::None);
  const GpioConfig gpio = ReadGpioConfig(config);
  EXPECT_EQ(gpio.Problem, "");
  EXPECT_EQ(gpio.Chip, "gpiochip1");
  EXPECT_EQ(gpio.KeyLine, 17u);
  EXPECT_EQ(gpio.PttLine, 27u);
  EXPECT_TRUE(gpio.ActiveLow);
  EXPECT_TRUE(FskcwChosen(config));
  const DigitalConfig digital = ReadDigitalConfig(config);
  EXPECT_EQ(digital.ChoiceProblem, "");
  // front() is evaluated only when the expectation fails, that is when the list has an element; on
  // an empty list it would be undefined.
  EXPECT_TRUE(digital.Problems.empty()) << digital.Problems.front();
  // digital=0 in [mode] leaves the digital mode unchosen, yet the [digital] values below are still
  // read in full.
  EXPECT_FALSE(digital.Chosen);
  EXPECT_EQ(digital.Mode, digital::DigitalMode::Fst4w300);
  EXPECT_EQ(digital.Call, "G4ABC");
  EXPECT_EQ(digital.Grid, "IO91");
  EXPECT_EQ(digital.Dbm, 37);
  EXPECT_EQ(digital.AudioCentiHz, 150'000);
  EXPECT_EQ(digital.SharePercent, 50);
}

// A ; or # inside a value, not after a blank, is part of it.
TEST(IniValueComments, AMarkWithoutABlankBeforeItIsPartOfTheValue) {
  testing_support::TempDir dir;
  const fs::path path = dir / SideConfigFileName;
  // The # follows "o" and the ; follows "2", so neither opens a comment. The blank inside "USB
  // Audio" does not end the value either.
  SideConfig config = LoadedIni(path, "[audio]\noutput=USB Audio#2;front\n");
  EXPECT_EQ(ReadAudioConfig(config).Output, "USB Audio#2;front");
}

// A value with comment marks or blanks at its ends is written quoted, so the
// file reads back what the program set; a quoted value reads as it stands.
TEST(IniValueComments, AValueThatWouldReadOtherwiseIsWrittenQuoted) {
  testing_support::TempDir dir;
  const fs::path path = dir / SideConfigFileName;
  // The quotes are taken off, and the ; between them is text although a blank stands before it.
  // The comment starts only after the closing quote.
  SideConfig config =
      LoadedIni(path, "[audio]\noutput=\"Card ; A\"   ; the second card\n[sound]\noutput=none\n");
  EXPECT_EQ(ReadAudioConfig(config).Output, "Card ; A");
  // Each value but the last has something a bare line could lose or misread: a blank before a
  // mark, nothing at all, blanks at the ends, a leading quote or a leading mark. "plain" must stay
  // last, because the check after the loop looks at the file it leaves.
  const char* values[] = {"USB Audio #2", "", "front ;rear", " padded ", "\"quoted", "#1", "plain"};
  for (const char* value : values) {
    // The same config is used in each pass, so a value has to replace whatever form, quoted or
    // bare, the pass before left on the line.
    config.SetValue("audio", "output", value);
    config.SetValue("cat", "device", value);  // a key the file did not have
    ASSERT_TRUE(config.Save(path));
    // A fresh object, so the values compared come from the file and not from memory.
    SideConfig again;
    ASSERT_TRUE(again.Load(path)) << again.Problem();
    EXPECT_EQ(again.Value("audio", "output"), value);
    EXPECT_EQ(again.Value("cat", "device"), value);
  }
  // The value needs no quotes and gets none, and the comment with its three blanks has outlived
  // all the rewrites.
  EXPECT_NE(ReadBytes(path).find("output=plain   ; the second card\n"), std::string::npos) << ReadBytes(path);
  // One quote is never closed; the other is closed but followed by text that is no comment. Both
  // are refused rather than guessed at.
  for (const char* broken : {"[audio]\noutput=\"open\n", "[audio]\noutput=\"a\" b\n"}) {
    WriteBytes(path, broken);
    EXPECT_FALSE(config.Load(path)) << broken;
  }
}

// A value the program rewrites keeps its comment, its spacing, the file's
// line ends and its byte-order mark.
TEST(IniRewrite, AChangedValueKeepsTheUsersCommentsAndLineEnds) {
  testing_support::TempDir dir;
  const fs::path path = dir / SideConfigFileName;
  SideConfig config = LoadedIni(path,
                                "\xEF\xBB\xBF; my station\r\n"
                                "[ports]   ; adapters\r\n"
                                "COM1 = /dev/ttyUSB0   ; the FTDI cable\r\n"
                                "COM2= ; not wired yet\r\n"
                                "[clock]\r\n"
                                "time=local # for now\r\n");
  config.SetPortDevice("COM1", "/dev/ttyACM0");
  // COM2 is empty, so the blank after its = belongs to the comment: the device goes straight after
  // the = and the blank stays before the ;.
  config.SetPortDevice("COM2", "/dev/ttyUSB1");
  SetClockUtc(config, true);
  // The file has no [sound], so the section is added at the end after an empty line, with the
  // file's own \r\n.
  config.SetSoundOutput("none");
  ASSERT_TRUE(config.Save(path));
  // Comparing the whole file also proves that the untouched lines and the mark at the start
  // survive.
  EXPECT_EQ(ReadBytes(path),
            "\xEF\xBB\xBF; my station\r\n"
            "[ports]   ; adapters\r\n"
            "COM1 = /dev/ttyACM0   ; the FTDI cable\r\n"
            "COM2=/dev/ttyUSB1 ; not wired yet\r\n"
            "[clock]\r\n"
            "time=utc # for now\r\n"
            "\r\n"
            "[sound]\r\n"
            "output=none\r\n");
  SideConfig again;
  ASSERT_TRUE(again.Load(path));
  EXPECT_EQ(again.PortDevice("COM2"), "/dev/ttyUSB1");
  EXPECT_TRUE(ClockIsUtc(again));
}

}  // namespace
}  // namespace vorel::settings
