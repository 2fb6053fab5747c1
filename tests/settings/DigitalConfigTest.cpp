/*
 * Checks the digital beacon's settings in vorel.ini: the choice in [mode] digital= and the beacon
 * itself in [digital]. Load makes a SideConfig from text, and ReadDigitalConfig turns that into a
 * DigitalConfig that carries its own complaints, Problems for the beacon and ChoiceProblem for the
 * choice. The writers are tested by reading back what they leave in a SideConfig. The last tests
 * call the rules for single words and numbers directly, without a SideConfig.
 */
#include "settings/DigitalConfig.h"

#include <gtest/gtest.h>

#include <sstream>

#include "settings/ModeConfig.h"
#include "support/SideConfigText.h"

namespace vorel::settings {
namespace {

using digital::DigitalMode;

// Holds the four keys that have no default, plus the audio frequency. It has no share= and no
// [mode], so the beacon is complete but not chosen. It must end with a newline inside [digital],
// because tests append further keys to it.
const char* const GoodDigital = "[digital]\nmode=fst4w-300\ncall=G4ABC\ngrid=IO91\ndbm=37\naudio_hz=1500\n";

SideConfig Load(const std::string& text) { return testing_support::SideConfigOf(text); }

TEST(DigitalConfig, ReadsTheBeaconAsWritten) {
  // [mode] goes in front so that the appended share=20 still falls in [digital].
  const DigitalConfig d = ReadDigitalConfig(Load(std::string("[mode]\ndigital=1\n") + GoodDigital + "share=20\n"));
  EXPECT_EQ(d.Problems, std::vector<std::string>{});
  EXPECT_TRUE(d.Chosen);
  EXPECT_EQ(d.Mode, DigitalMode::Fst4w300);
  EXPECT_EQ(d.AudioCentiHz, 150'000);
  EXPECT_EQ(d.SharePercent, 20);
  // Message() may hold nothing, so this has to stop the test before the next line dereferences it.
  ASSERT_TRUE(d.Message());
  EXPECT_EQ(digital::MessageText(*d.Message()), "G4ABC IO91 37");
}

// The good [digital] with one key's value replaced (or added).
std::string With(const std::string& key, const std::string& value) {
  std::string text;
  bool replaced = false;
  std::istringstream in(GoodDigital);
  for (std::string line; std::getline(in, line);) {
    // The equals sign belongs to the match, so a key cannot match a longer one that merely begins
    // with the same letters. Replacing the line where it stands also avoids having the key twice.
    if (line.starts_with(key + "=")) {
      line = key + "=" + value;
      replaced = true;
    }
    // getline drops the newline, so it is put back here.
    text += line + "\n";
  }
  // With("share", "0") finds no line to replace and adds share=0 at the end, which is still inside
  // [digital].
  return replaced ? text : text + key + "=" + value + "\n";
}

// Each bad value is named with the file, the section, the key and the value as written.
TEST(DigitalConfig, EveryBadValueIsNamed) {
  struct Case {
    const char* Key;
    const char* Value;
    // Only the beginning of the message, since the comparison uses starts_with. A row can stop
    // early once the reason is clear.
    const char* Problem;
  };
  // The minus sign makes -3 fail as not being whole dBm, while 61 is a number and fails by its
  // range. The callsign G4ABCDE has seven characters, one too many.
  const Case cases[] = {
      {"mode", "wspr-15", "vorel.ini [digital] mode=wspr-15: not a digital mode"},
      {"call", "G4ABC/P", "vorel.ini [digital] call=G4ABC/P: a callsign with \"/\""},
      {"call", "G4ABCDE", "vorel.ini [digital] call=G4ABCDE: more than 6 characters"},
      {"grid", "IO91WM", "vorel.ini [digital] grid=IO91WM: the beacon message carries the 4-character"},
      {"grid", "ZZ99", "vorel.ini [digital] grid=ZZ99: not a 4-character Maidenhead locator"},
      {"dbm", "61", "vorel.ini [digital] dbm=61: the power is 0 to 60 dBm"},
      {"dbm", "-3", "vorel.ini [digital] dbm=-3: not a power in whole dBm"},
      {"dbm", "5W", "vorel.ini [digital] dbm=5W: not a power in whole dBm"},
      {"audio_hz", "50", "vorel.ini [digital] audio_hz=50: not a frequency from 100 to 5000 Hz"},
      {"audio_hz", "5000.01", "vorel.ini [digital] audio_hz=5000.01: not a frequency"},
      {"audio_hz", "1.5kHz", "vorel.ini [digital] audio_hz=1.5kHz: not a frequency"},
      {"share", "0", "vorel.ini [digital] share=0: not a percentage of the periods from 1 to 100"},
      {"share", "101", "vorel.ini [digital] share=101: not a percentage"},
      {"share", "20%", "vorel.ini [digital] share=20%: not a percentage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + "=" + c.Value);
    const DigitalConfig d = ReadDigitalConfig(Load(With(c.Key, c.Value)));
    // front() is called for the failure text only if there is an entry, because the failure may be
    // that the list is empty.
    ASSERT_EQ(d.Problems.size(), 1u) << (d.Problems.empty() ? "" : d.Problems.front());
    EXPECT_TRUE(d.Problems.front().starts_with(c.Problem)) << d.Problems.front();
    // One bad value is enough to leave no message, even audio_hz or share, which are not part of
    // the message text.
    EXPECT_FALSE(d.Message());
  }
}

// WSPR's power steps: 37 goes in every mode, 38 in FST4W only.
TEST(DigitalConfig, WsprPowersEndIn037) {
  std::string wspr = With("mode", "wspr-2");
  EXPECT_EQ(ReadDigitalConfig(Load(wspr)).Problems, std::vector<std::string>{});
  // The 6 is the length of dbm=37. The rest of the section stays valid, so the power is the only
  // thing left to complain about.
  wspr.replace(wspr.find("dbm=37"), 6, "dbm=38");
  const DigitalConfig d = ReadDigitalConfig(Load(wspr));
  ASSERT_EQ(d.Problems.size(), 1u);
  EXPECT_EQ(d.Problems.front(), "vorel.ini [digital] dbm=38: WSPR carries only powers ending in 0, 3 or 7 dBm");
  EXPECT_EQ(ReadDigitalConfig(Load(With("dbm", "38"))).Problems, std::vector<std::string>{});
}

TEST(DigitalConfig, TheChoiceIsOneOrZero) {
  EXPECT_TRUE(ReadDigitalConfig(Load(std::string("[mode]\ndigital=1\n") + GoodDigital)).Chosen);
  EXPECT_EQ(ReadDigitalConfig(Load(std::string("[mode]\ndigital=1\n") + GoodDigital)).ChoiceProblem, "");
  EXPECT_FALSE(ReadDigitalConfig(Load(std::string("[mode]\ndigital=0\n") + GoodDigital)).Chosen);
  // Unlike fskcw=, this key does not take yes. The beacon counts as not chosen, and the complaint
  // goes to ChoiceProblem, leaving Problems for [digital] alone.
  const DigitalConfig d = ReadDigitalConfig(Load(std::string("[mode]\ndigital=yes\n") + GoodDigital));
  EXPECT_FALSE(d.Chosen);
  EXPECT_EQ(d.Problems, std::vector<std::string>{});
  EXPECT_EQ(d.ChoiceProblem, "vorel.ini [mode] digital=yes: use 1 (the digital beacon) or 0 (the Morse mode)");
}

TEST(DigitalConfig, MissingKeysThatHaveNoSafeDefaultAreProblems) {
  const DigitalConfig d = ReadDigitalConfig(Load("[mode]\ndigital=1\n"));
  EXPECT_TRUE(d.Chosen);
  // The count guards the indexing below. The order is fixed too: mode, call, grid, dbm.
  ASSERT_EQ(d.Problems.size(), 4u);
  EXPECT_TRUE(d.Problems[0].starts_with("vorel.ini [digital] has no mode=")) << d.Problems[0];
  EXPECT_TRUE(d.Problems[1].starts_with("vorel.ini [digital] has no call=")) << d.Problems[1];
  EXPECT_TRUE(d.Problems[2].starts_with("vorel.ini [digital] has no grid=")) << d.Problems[2];
  EXPECT_TRUE(d.Problems[3].starts_with("vorel.ini [digital] has no dbm=")) << d.Problems[3];
  // The two keys that may be left out fall back to 1500 Hz and to every period.
  EXPECT_EQ(d.AudioCentiHz, 150'000);
  EXPECT_EQ(d.SharePercent, 100);
  EXPECT_FALSE(ReadDigitalConfig(Load(GoodDigital)).Chosen);
}

TEST(DigitalConfig, WhatIsWrittenReadsBack) {
  for (const DigitalMode mode : digital::AllDigitalModes) {
    SCOPED_TRACE(digital::ModeName(mode));
    DigitalConfig written;
    // One mode is written as not chosen, so both values of the choice make the trip.
    written.Chosen = mode != DigitalMode::Fst4w900;
    written.Mode = mode;
    written.Call = "2E0ABC";
    written.Grid = "JO62";
    // 23 ends in 3, so the same power is valid for WSPR as well as FST4W.
    written.Dbm = 23;
    written.AudioCentiHz = 140'037;
    written.SharePercent = 33;
    // Starts empty, so whatever is read below must have been put there by WriteDigitalConfig.
    SideConfig side;
    WriteDigitalConfig(side, written);
    const DigitalConfig read = ReadDigitalConfig(side);
    EXPECT_EQ(read.Problems, std::vector<std::string>{});
    EXPECT_EQ(read.Chosen, written.Chosen);
    EXPECT_EQ(read.Mode, mode);
    EXPECT_EQ(read.Call, "2E0ABC");
    EXPECT_EQ(read.Grid, "JO62");
    EXPECT_EQ(read.Dbm, 23);
    EXPECT_EQ(read.AudioCentiHz, 140'037);
    EXPECT_EQ(read.SharePercent, 33);
  }
}

// A choice that was never made leaves the file as it is; one that is made
// writes only what changes, mends a [mode] digital= that was neither 1 nor
// 0, and keeps a mode word spelt otherwise but meaning the same.
TEST(DigitalChoice, WritesOnlyWhatChanges) {
  struct Case {
    const char* Ini;
    // nullopt asks for the Morse mode, that is, no digital beacon.
    std::optional<DigitalMode> Chosen;
    // What SetDigitalChosen returns: whether it changed anything.
    bool Wrote;
    const char* Digital;  // [mode] digital= after
    const char* Mode;     // [digital] mode= after
  };
  // Giving up the beacon sets digital= to 0 but keeps its mode word, so wspr-2 is still there
  // afterwards. FST4W-300 in capitals already means the chosen mode and is left alone. The last
  // row holds a word that names no mode, and choosing one replaces it.
  const Case cases[] = {
      {"", std::nullopt, false, "", ""},
      {"[mode]\ndigital=0\n", std::nullopt, false, "0", ""},
      {"[mode]\ndigital=1\n[digital]\nmode=wspr-2\n", std::nullopt, true, "0", "wspr-2"},
      {"[mode]\ndigital=yes\n", std::nullopt, true, "0", ""},
      {"", DigitalMode::Fst4w300, true, "1", "fst4w-300"},
      {"[mode]\ndigital=1\n[digital]\nmode=FST4W-300\n", DigitalMode::Fst4w300, false, "1", "FST4W-300"},
      {"[mode]\ndigital=1\n[digital]\nmode=fst4w-300\n", DigitalMode::Fst4w900, true, "1", "fst4w-900"},
      {"[mode]\ndigital=0\n[digital]\nmode=wspr-2\n", DigitalMode::Wspr2, true, "1", "wspr-2"},
      {"[digital]\nmode=fst4w-60\n", DigitalMode::Fst4w120, true, "1", "fst4w-120"},
  };
  for (const Case& c : cases) {
    SideConfig side = Load(c.Ini);
    EXPECT_EQ(SetDigitalChosen(side, c.Chosen), c.Wrote) << c.Ini;
    EXPECT_EQ(side.Value("mode", "digital"), c.Digital) << c.Ini;
    EXPECT_EQ(side.Value("digital", "mode"), c.Mode) << c.Ini;
  }
}

TEST(DigitalChoice, OneWordNamesEveryMode) {
  using Family = ModeChoice::Family;
  // The mixed spellings show that the word is matched in any case.
  for (const auto& [word, family] : {std::pair{"qrss", Family::Qrss}, std::pair{"DFCW", Family::Dfcw},
                                     std::pair{"FskCw", Family::Fskcw}}) {
    const auto choice = ParseModeChoice(word);
    ASSERT_TRUE(choice) << word;
    EXPECT_EQ(choice->Kind, family) << word;
  }
  // Every digital mode by the word vorel.ini writes, and the list names each.
  for (const DigitalMode mode : digital::AllDigitalModes) {
    const auto choice = ParseModeChoice(digital::ModeWord(mode));
    ASSERT_TRUE(choice) << digital::ModeWord(mode);
    EXPECT_EQ(choice->Kind, Family::Digital);
    EXPECT_EQ(choice->Digital, mode);
    EXPECT_NE(ModeChoiceWords().find(digital::ModeWord(mode)), std::string::npos);
  }
  // A family name without its period, such as wspr or fst4w, is not enough, and a trailing space
  // is not trimmed away.
  for (const char* word : {"", "qrs", "wspr", "fst4w", "fst4w-60", "qrss "}) EXPECT_FALSE(ParseModeChoice(word)) << word;
}

// The [digital] value rules, shared by the file and the dialog, name their ranges.
TEST(DigitalChoice, NumberRulesNameTheirRanges) {
  // A rule returns a Value and a Problem, and an empty Problem means that the text was taken.
  EXPECT_EQ(ReadDigitalDbm("37", DigitalMode::Fst4w300).Value, 37);
  EXPECT_EQ(ReadDigitalDbm("38", DigitalMode::Fst4w300).Problem, "");
  EXPECT_EQ(ReadDigitalDbm("38", DigitalMode::Wspr2).Problem, "WSPR carries only powers ending in 0, 3 or 7 dBm");
  EXPECT_EQ(ReadDigitalDbm("38", std::nullopt).Problem, "") << "the steps only once WSPR is known";
  EXPECT_EQ(ReadDigitalDbm("61", DigitalMode::Fst4w300).Problem, "the power is 0 to 60 dBm");
  EXPECT_EQ(ReadDigitalDbm("-1", DigitalMode::Fst4w300).Problem, "not a power in whole dBm");
  // Both ends are included: 100 and 5000 Hz are taken, while a hundredth below or above is
  // refused.
  EXPECT_EQ(ReadDigitalAudioCentiHz("100").Value, 10'000);
  EXPECT_EQ(ReadDigitalAudioCentiHz("5000.00").Value, 500'000);
  EXPECT_EQ(ReadDigitalAudioCentiHz("5000.01").Problem, "not a frequency from 100 to 5000 Hz");
  EXPECT_EQ(ReadDigitalAudioCentiHz("99.99").Problem, "not a frequency from 100 to 5000 Hz");
  EXPECT_EQ(ReadDigitalShare("1").Value, 1);
  EXPECT_EQ(ReadDigitalShare("100").Value, 100);
  for (const char* bad : {"0", "101", "", "5%"})
    EXPECT_EQ(ReadDigitalShare(bad).Problem, "not a percentage of the periods from 1 to 100") << bad;
}

}  // namespace
}  // namespace vorel::settings
