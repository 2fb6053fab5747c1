/*
 * Turns small [audio] and [mode] texts into settings and checks the result against values worked
 * out by hand, then goes the other way and checks what is written. Where a file is needed, a test
 * puts the text in a temporary vorel.ini, loads it into a SideConfig and hands that to the reader
 * under test. ReadAudioConfig replaces a bad value by a usable one, while ReadAudioChecked lists
 * it as an AudioProblem, from which AudioProblemText and AudioRefusal make the wording.
 * Frequencies are whole hundredths of a hertz, so 1500.37 Hz is 150'037.
 */
#include "settings/AudioConfig.h"
#include "settings/ModeConfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"

namespace vorel::settings {
namespace {

// Puts the lines under one [audio] header, so a row may hold several keys and needs no header of
// its own.
AudioConfig ReadFrom(const std::string& lines) {
  testing_support::TempDir dir;
  // The unnamed stream is destroyed at the semicolon, which flushes and closes the file before
  // Load opens it. A named stream could still hold the text in its buffer.
  std::ofstream(dir / "vorel.ini") << "[audio]\n" << lines;
  SideConfig side;
  EXPECT_TRUE(side.Load(dir / "vorel.ini"));
  return ReadAudioConfig(side);
}

TEST(AudioConfig, DefaultsWithoutAFileLeaveTheSoundCardAlone) {
  // A SideConfig that never loaded anything stands for the missing file. The tone below is 1500 Hz
  // and the shift 5 Hz.
  const AudioConfig audio = ReadAudioConfig(SideConfig{});
  EXPECT_EQ(audio.Output, "none");
  EXPECT_FALSE(audio.Enabled());
  EXPECT_EQ(audio.ToneCentiHz, 150'000);
  EXPECT_EQ(audio.ShiftCentiHz, 500);
  EXPECT_EQ(audio.RampMs, 20);
  EXPECT_EQ(audio.Level, 0.5);
}

// Each value as written, and what it reads as: itself, or the default when it is garbage or out of range.
TEST(AudioConfig, EveryValueReadsSoundly) {
  struct Case {
    const char* Line;
    // The whole config and not just the key on the line, so a bad value that disturbs another
    // field fails as well.
    AudioConfig Expected;
  };
  const AudioConfig d;
  // Applies a change to a copy of the defaults, so a row names only the fields that differ from
  // them.
  const auto with = [&d](auto change) {
    AudioConfig a = d;
    change(a);
    return a;
  };
  // The words none and default are read in any case, while a device name keeps its spelling, colon
  // and comma. A third decimal is rounded: 800.125 Hz is 80'012.5 hundredths and becomes 80'013.
  // In the two-line rows, 10 - 5 = 5 Hz is below the limit of 10, but the default shift gives 15
  // and fits; 19999 + 2 = 20001 Hz is above 20000, and so is 19999 + 5, which leaves a shift of 0.
  const Case cases[] = {
      {"output=default\n", with([](AudioConfig& a) { a.Output = "default"; })},
      {"output=DEFAULT\n", with([](AudioConfig& a) { a.Output = "default"; })},
      {"output=None\n", d},
      {"output=\n", d},
      {"output=USB Audio CODEC: Audio (hw:1,0)\n",
       with([](AudioConfig& a) { a.Output = "USB Audio CODEC: Audio (hw:1,0)"; })},
      {"tone_hz=1500.37\n", with([](AudioConfig& a) { a.ToneCentiHz = 150'037; })},
      {"tone_hz=800\n", with([](AudioConfig& a) { a.ToneCentiHz = 80'000; })},
      {"tone_hz=800.5\n", with([](AudioConfig& a) { a.ToneCentiHz = 80'050; })},
      {"tone_hz=800.125\n", with([](AudioConfig& a) { a.ToneCentiHz = 80'013; })},
      {"tone_hz=10.00\n", with([](AudioConfig& a) { a.ToneCentiHz = 1'000; })},
      {"tone_hz=9.99\n", d},
      {"tone_hz=20000.01\n", d},
      {"tone_hz=-1500\n", d},
      {"tone_hz=1e3\n", d},
      {"tone_hz=abc\n", d},
      {"tone_hz=1500.\n", d},
      {"tone_hz=99999999999999999999\n", d},
      {"shift_hz=-5.25\n", with([](AudioConfig& a) { a.ShiftCentiHz = -525; })},
      {"shift_hz=+2\n", with([](AudioConfig& a) { a.ShiftCentiHz = 200; })},
      {"shift_hz=1000.01\n", d},
      {"shift_hz=five\n", d},
      // A shift that leaves the range reads as the default one, or as none when that leaves it too.
      {"tone_hz=10\nshift_hz=-5\n", with([](AudioConfig& a) { a.ToneCentiHz = 1'000; })},
      {"tone_hz=19999\nshift_hz=2\n", with([](AudioConfig& a) { a.ToneCentiHz = 1'999'900; a.ShiftCentiHz = 0; })},
      {"ramp_ms=0\n", with([](AudioConfig& a) { a.RampMs = 0; })},
      {"ramp_ms=500\n", with([](AudioConfig& a) { a.RampMs = 500; })},
      {"ramp_ms=501\n", d},
      {"ramp_ms=-1\n", d},
      {"ramp_ms=2.5\n", d},
      {"level=0\n", with([](AudioConfig& a) { a.Level = 0; })},
      {"level=1\n", with([](AudioConfig& a) { a.Level = 1; })},
      {"level=0.25\n", with([](AudioConfig& a) { a.Level = 0.25; })},
      {"level=1.01\n", d},
      {"level=nan\n", d},
      {"level=inf\n", d},
      {"level=-0.1\n", d},
      {"ptt=key\n", with([](AudioConfig& a) { a.Ptt = AudioPtt::KeyLine; })},
      {"ptt=NONE\n", with([](AudioConfig& a) { a.Ptt = AudioPtt::None; })},
      {"ptt=ptt\n", d},
      {"ptt=rts\n", d},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFrom(c.Line), c.Expected) << c.Line;
}

// Every value that cannot sound as written is refused by its own key, with
// the text as written; nothing else in the section is blamed.
TEST(AudioConfig, EveryBadValueIsRefusedWithItsName) {
  struct Case {
    const char* Lines;
    AudioKey Key;
    const char* Value;
    // True when the shift is acceptable by itself and only tone plus shift leaves the range; false
    // when the value is bad on its own.
    bool ShiftedTone;
  };
  // The shifted tones come to 19999.99 + 5 = 20004.99, 12 - 5 = 7 and 19998 + 5 = 20003 Hz,
  // outside 10 to 20000, and the shift is blamed for it, not the tone. Where no shift was written,
  // the value shown is the default with two decimals.
  const Case cases[] = {
      {"tone_hz=1500,37\n", AudioKey::Tone, "1500,37", false},
      {"tone_hz=1e3\n", AudioKey::Tone, "1e3", false},
      {"tone_hz=9.99\n", AudioKey::Tone, "9.99", false},
      {"tone_hz=20000.01\n", AudioKey::Tone, "20000.01", false},
      {"tone_hz=-1500\n", AudioKey::Tone, "-1500", false},
      {"tone_hz=1500.\n", AudioKey::Tone, "1500.", false},
      {"shift_hz=five\n", AudioKey::Shift, "five", false},
      {"shift_hz=1000.01\n", AudioKey::Shift, "1000.01", false},
      {"shift_hz=-1000.01\n", AudioKey::Shift, "-1000.01", false},
      {"tone_hz=19999.99\nshift_hz=5\n", AudioKey::Shift, "5", true},
      {"tone_hz=12\nshift_hz=-5\n", AudioKey::Shift, "-5", true},
      {"tone_hz=19998\n", AudioKey::Shift, "5.00", true},  // the default shift does not fit this tone
      {"ramp_ms=600\n", AudioKey::Ramp, "600", false},
      {"ramp_ms=-5\n", AudioKey::Ramp, "-5", false},
      {"ramp_ms=2.5\n", AudioKey::Ramp, "2.5", false},
      {"glide_ms=501\n", AudioKey::Glide, "501", false},
      {"glide_ms=fast\n", AudioKey::Glide, "fast", false},
      {"level=1.5\n", AudioKey::Level, "1.5", false},
      {"level=-0.1\n", AudioKey::Level, "-0.1", false},
      {"level=nan\n", AudioKey::Level, "nan", false},
      {"level=half\n", AudioKey::Level, "half", false},
      {"ptt=rts\n", AudioKey::Ptt, "rts", false},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    std::ofstream(dir / "vorel.ini") << "[audio]\noutput=default\n" << c.Lines;
    SideConfig side;
    ASSERT_TRUE(side.Load(dir / "vorel.ini"));
    const AudioReading reading = ReadAudioChecked(side);
    // Stops the test before front() could be called on an empty list, and holds each row to a
    // single problem even when it writes both tone and shift.
    ASSERT_EQ(reading.Problems.size(), 1u) << c.Lines;
    const AudioProblem& p = reading.Problems.front();
    EXPECT_EQ(p.Key, c.Key) << c.Lines;
    EXPECT_EQ(p.Value, c.Value) << c.Lines;
    EXPECT_EQ(p.ShiftedTone, c.ShiftedTone) << c.Lines;
    // This path differs from the file loaded above, so the prefix has to come from the argument.
    const std::string text = AudioProblemText("/etc/vorel/vorel.ini", p);
    EXPECT_TRUE(text.starts_with("/etc/vorel/vorel.ini: [audio] " + std::string(AudioKeyName(c.Key)) + "=" + c.Value +
                                 ": "))
        << text;
    const std::string refusal = AudioRefusal("vorel.ini", side);
    EXPECT_NE(refusal.find(AudioProblemText("vorel.ini", p)), std::string::npos) << refusal;
  }
}

// Values at the ends of their ranges sound, and so does every tone with a shift that keeps it in range.
TEST(AudioConfig, ValuesAtTheEndsOfTheirRangesAreTaken) {
  // A sum that lands on a limit is still inside: 19995 + 5 = 20000 and 15 - 5 = 10 Hz. The second
  // row has tone and shift both at a limit and sounds at 19000 Hz. The empty row leaves the
  // section without keys, and the defaults must pass the same check.
  const char* good[] = {"tone_hz=10\nshift_hz=0\n",        "tone_hz=20000\nshift_hz=-1000\n",
                        "tone_hz=19995\nshift_hz=5\n",     "tone_hz=15\nshift_hz=-5\n",
                        "ramp_ms=0\nglide_ms=0\n",         "ramp_ms=500\nglide_ms=500\n",
                        "level=0\n",                        "level=1\n",
                        "ptt=KEY\n",                        "shift_hz=+0.01\n",
                        ""};
  for (const char* lines : good) {
    testing_support::TempDir dir;
    std::ofstream(dir / "vorel.ini") << "[audio]\n" << lines;
    SideConfig side;
    ASSERT_TRUE(side.Load(dir / "vorel.ini"));
    EXPECT_EQ(ReadAudioChecked(side).Problems, std::vector<AudioProblem>{}) << lines;
    // An empty string is how AudioRefusal says that there is nothing to refuse.
    EXPECT_EQ(AudioRefusal("vorel.ini", side), "") << lines;
  }
}

// The texts go in directly, with no SideConfig between. Members left unset bring no problem, and
// the unreadable tone does not add a complaint about the shift. Comparing the vectors also fixes
// the order of the report.
TEST(AudioConfig, SeveralBadValuesAreEachNamed) {
  const AudioReading r = CheckAudioTexts({.Tone = "x", .Ramp = "9999", .Level = "2", .Ptt = "dtr"});
  std::vector<AudioKey> keys;
  for (const AudioProblem& p : r.Problems) keys.push_back(p.Key);
  EXPECT_EQ(keys, (std::vector<AudioKey>{AudioKey::Tone, AudioKey::Ramp, AudioKey::Level, AudioKey::Ptt}));
}

TEST(AudioConfig, WrittenValuesReadBackAndKeepTheRestOfTheFile) {
  testing_support::TempDir dir;
  std::ofstream(dir / "vorel.ini") << "[ports]\nCOM1=/dev/ttyUSB0\n[audio]\n; my card\ntone_hz=1000\n";
  SideConfig side;
  ASSERT_TRUE(side.Load(dir / "vorel.ini"));
  // The values are picked to be hard to write: 150'001 needs both decimals, -7 is a negative shift
  // of less than one hertz, and 0.3 has no exact binary form, so its text must still read back as
  // an equal level.
  const AudioConfig written{.Output = "default", .ToneCentiHz = 150'001, .ShiftCentiHz = -7, .RampMs = 0,
                            .Level = 0.3, .Ptt = AudioPtt::KeyLine, .GlideMs = 250};
  WriteAudioConfig(side, written);
  ASSERT_TRUE(side.Save(dir / "vorel.ini"));

  // A second SideConfig makes the values come from the saved file and not from what the first one
  // still holds in memory.
  SideConfig again;
  ASSERT_TRUE(again.Load(dir / "vorel.ini"));
  EXPECT_EQ(ReadAudioConfig(again), written);
  EXPECT_EQ(again.Value("audio", "tone_hz"), "1500.01");
  EXPECT_EQ(again.Value("audio", "shift_hz"), "-0.07");
  EXPECT_EQ(again.Value("audio", "ptt"), "key");
  EXPECT_EQ(again.PortDevice("COM1"), "/dev/ttyUSB0");
}

TEST(AudioConfig, HundredthsOfAHertzAsText) {
  // The fraction is padded to two digits, so 5 is 0.05 and not 0.5. For -7 the whole part is 0,
  // which carries no sign, so the minus has to survive separately. Each pair is checked in both
  // directions.
  const std::pair<std::int64_t, const char*> cases[] = {
      {150'000, "1500.00"}, {150'037, "1500.37"}, {5, "0.05"}, {-500, "-5.00"}, {-7, "-0.07"}, {0, "0.00"}};
  for (const auto& [centi, text] : cases) {
    EXPECT_EQ(FormatCentiHz(centi), text);
    EXPECT_EQ(ParseCentiHz(text), centi) << text;
  }
}

}  // namespace
}  // namespace vorel::settings

namespace vorel::settings {
namespace {

// FSKCW in vorel.ini beside VOREL.SET's QRSS; a file's DFCW wins over it.
TEST(ModeConfig, FskcwChosenInVorelIniOnlyOverQrss) {
  struct Case {
    const char* Ini;
    bool Dfcw;
    bool Fskcw;
  };
  // Section, key and word are read in any case. The value 2 is neither yes nor no and reads as
  // off. In the last row the ini asks for FSKCW, but the settings already have DFCW, so the choice
  // is dropped.
  const Case cases[] = {
      {"", false, false},           {"[mode]\nfskcw=1\n", false, true}, {"[MODE]\nFSKCW=Yes\n", false, true},
      {"[mode]\nfskcw=0\n", false, false}, {"[mode]\nfskcw=2\n", false, false}, {"[mode]\nfskcw=1\n", true, false},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    std::ofstream(dir / "vorel.ini") << c.Ini;
    SideConfig side;
    ASSERT_TRUE(side.Load(dir / "vorel.ini"));
    KeyerSettings s;
    s.DfcwMode = c.Dfcw;
    s.FskcwMode = true;  // whatever it held, the files decide
    ApplyModeChoice(s, side);
    EXPECT_EQ(s.Fskcw(), c.Fskcw) << c.Ini;
    EXPECT_EQ(s.FskcwMode, c.Fskcw) << c.Ini;
  }
  SideConfig side;
  SetFskcwChosen(side, false);
  EXPECT_EQ(side.Value("mode", "fskcw"), "") << "an untouched file stays as it is";
  // The order of these calls matters: choosing true creates the key, and only then does choosing
  // false have something to overwrite with 0. Without the key, false wrote nothing.
  SetFskcwChosen(side, true);
  EXPECT_TRUE(FskcwChosen(side));
  SetFskcwChosen(side, false);
  EXPECT_EQ(side.Value("mode", "fskcw"), "0");
}

}  // namespace
}  // namespace vorel::settings
