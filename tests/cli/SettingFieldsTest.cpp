/*
 * Checks that settings can be listed and assigned as NAME=VALUE text, in both directions. The
 * tests run ApplySetting on a fresh KeyerSettings and look at the fields themselves, or at
 * Listing, which turns what PrintSettings writes back into pairs. The default listing doubles as
 * the table of names for the round trip, so a newly printed setting is tried there too, provided
 * Changed can make a valid value for it. A refusal is a UsageError that leaves the settings as
 * they were.
 */
#include "cli/SettingFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "cli/Command.h"

namespace vorel::cli {
namespace {

using settings::KeyerSettings;

// Splits each printed line at its first '='. A line without one comes back whole as both name and
// value, since npos + 1 wraps to 0.
std::vector<std::pair<std::string, std::string>> Listing(const KeyerSettings& s) {
  std::ostringstream out;
  PrintSettings(s, out);
  std::istringstream in(out.str());
  std::vector<std::pair<std::string, std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return lines;
}

TEST(SettingFields, NamesInDeclarationOrder) {
  // The order is compared as well as the names, so a setting added or moved in PrintSettings has
  // to be added or moved here.
  std::vector<std::string> expected = {
      "DfcwMode",     "FskNormal",   "DfcwTones",  "SwapLines",  "OmitGaps",     "SelectedText",
      "RepeatCount",  "PortNumber",  "RepeatInterval", "ModeVariant", "QskMode", "SyncPeriod",
      "AlarmSeconds", "SidetoneHz",  "DotToneHz",  "DashToneHz", "KeyGapMs",     "DotLengthMs",
      "QskTxDelayMs", "QskRxDelayMs", "StartTime"};
  for (int n = 1; n <= 12; ++n) expected.push_back("Texts" + std::to_string(n));
  for (const char* name : {"StartId.Enabled", "StartId.Wpm", "StopId.Enabled", "StopId.Wpm"}) expected.push_back(name);
  std::vector<std::string> names;
  for (const auto& [name, value] : Listing(KeyerSettings{})) names.push_back(name);
  EXPECT_EQ(names, expected);
}

// A value of the field's kind that differs from its default.
std::string Changed(const std::string& name, const std::string& value) {
  // The number makes each text different ("Texts7" gives "CQ 7 DE G3XYZ"), so a text stored in the
  // wrong slot shows up.
  if (name.starts_with("Texts")) return "CQ " + name.substr(5) + " DE G3XYZ";
  if (name == "StartTime") return "123456";
  if (name.ends_with(".Wpm")) return "12";
  if (value == "0") return "1";
  if (value == "1") return "0";
  // Swaps the first digit for a 2, which keeps the length and so usually the range. An empty value
  // would make substr(1) throw, so fields that may be empty must be caught above, and a default
  // that already starts with 2 would come back unchanged.
  return "2" + value.substr(1);
}

TEST(SettingFields, EveryPrintedSettingCanBeSetByItsName) {
  KeyerSettings s;
  // The names come from the defaults while s keeps every change made so far; each setting is
  // looked up right after its own assignment.
  for (const auto& [name, value] : Listing(KeyerSettings{})) {
    const std::string changed = Changed(name, value);
    ApplySetting(s, name + "=" + changed);
    const auto shown = Listing(s);
    const auto it = std::ranges::find(shown, name, &std::pair<std::string, std::string>::first);
    ASSERT_NE(it, shown.end()) << name;
    EXPECT_EQ(it->second, changed) << name;
  }
  // The fields are read directly too, as printing and setting could agree on the wrong field.
  // SelectedText went from 1 to 0 and KeyGapMs from 0 to 1.
  EXPECT_EQ(s.DotLengthMs, 2000);
  EXPECT_EQ(s.KeyGapMs, 1);
  EXPECT_EQ(s.SelectedText, 0);
  EXPECT_EQ(s.Text(12), "CQ 12 DE G3XYZ");
}

TEST(SettingFields, LinkedSettingsChangeTogether) {
  KeyerSettings s;
  // Texts 11 and 12 are also the identification texts, which have no name of their own to set.
  ApplySetting(s, "Texts11=DE G3XYZ");
  ApplySetting(s, "Texts12=SK");
  EXPECT_EQ(s.StartId.Text, "DE G3XYZ");
  EXPECT_EQ(s.StopId.Text, "SK");
  // The speed is set once from each side, so a copy that works in one direction only would fail.
  ApplySetting(s, "StartId.Wpm=12");
  EXPECT_EQ(s.StopId.Wpm, 12);
  ApplySetting(s, "StopId.Wpm=15");
  EXPECT_EQ(s.StartId.Wpm, 15);
  ApplySetting(s, "Texts1=");
  EXPECT_TRUE(s.Text(1).Empty());
  ApplySetting(s, "KeyGapMs=-2147483648");
  EXPECT_EQ(s.KeyGapMs, -2147483648LL);
}

TEST(SettingFields, TextsAreTakenAsTheTextDialogTakesThem) {
  struct Case {
    std::string Value;
    std::string Stored;  // Latin-1, as the record holds it
  };
  // 70 characters is the longest text taken; the refusals below try 71.
  const Case cases[] = {
      {"cq de g3xyz", "CQ DE G3XYZ"},  // made capitals, as typing does
      {"?/.@$ 0123456789", "?/.@$ 0123456789"},
      {"", ""},
      {std::string(70, 'e'), std::string(70, 'E')},
  };
  for (const Case& c : cases) {
    KeyerSettings s;
    ApplySetting(s, "Texts4=" + c.Value);
    EXPECT_EQ(s.Text(4), c.Stored) << c.Value;
  }
}

TEST(SettingFields, StartTimesAndIdentificationSpeedsOfTheDialogs) {
  // The first and last second of a day are taken, and an empty value leaves no start time.
  for (const char* time : {"000000", "235959", "120000", ""}) {
    KeyerSettings s;
    ApplySetting(s, std::string("StartTime=") + time);
    EXPECT_EQ(s.StartTime, time);
  }
  for (const std::uint8_t wpm : settings::IdWpmChoices) {
    KeyerSettings s;
    ApplySetting(s, "StopId.Wpm=" + std::to_string(wpm));
    EXPECT_EQ(s.StartId.Wpm, wpm);
    EXPECT_EQ(s.StopId.Wpm, wpm);
  }
}

// The record holds Latin-1; the listing is UTF-8, as the terminal shows it.
TEST(SettingFields, TextsArePrintedInUtf8) {
  KeyerSettings s;
  // SetText stores the bytes directly, as these letters would be refused by ApplySetting. Latin-1
  // C4 becomes the two UTF-8 bytes C3 84, and FF becomes C3 BF.
  s.SetText(1, "\xC4\xE9 A");  // Ä, é as a file may hold them
  s.SetText(11, "DE \xFF");
  const auto shown = Listing(s);
  const auto value = [&](const std::string& name) {
    return std::ranges::find(shown, name, &std::pair<std::string, std::string>::first)->second;
  };
  EXPECT_EQ(value("Texts1"), "\xC3\x84\xC3\xA9 A");
  EXPECT_EQ(value("Texts11"), "DE \xC3\xBF");
}

TEST(SettingFields, BadNamesAndValuesAreRefusedByName) {
  struct Case {
    std::string Assignment;
    // Looked for anywhere in the exception's text, so a case may give just the part that matters.
    std::string Message;
  };
  // Numbers are tried one past their limits: 256, 65536 and 2147483648. The times fail on the hour
  // (24), the minute (60 in 126000) or the second (60 in 123460). For texts, the message quotes
  // the value as typed but names the offending character after capitalisation, so é is reported as
  // É.
  const Case cases[] = {
      {"DotLengthMs", "--set needs NAME=VALUE, got 'DotLengthMs'"},
      {"dotlengthms=1", "unknown setting 'dotlengthms'"},
      {"Texts13=A", "unknown setting 'Texts13'"},
      {"StartId.Text=A", "unknown setting 'StartId.Text'"},
      {"DfcwMode=2", "invalid value '2' for DfcwMode (0 or 1)"},
      {"DfcwMode=true", "invalid value 'true' for DfcwMode"},
      {"SelectedText=256", "invalid value '256' for SelectedText (an integer from 0 to 255)"},
      {"SelectedText=-1", "invalid value '-1' for SelectedText"},
      {"DotToneHz=65536", "invalid value '65536' for DotToneHz (an integer from 0 to 65535)"},
      {"DotLengthMs=", "invalid value '' for DotLengthMs"},
      {"DotLengthMs=1s", "invalid value '1s' for DotLengthMs"},
      {"DotLengthMs= 1", "invalid value ' 1' for DotLengthMs"},
      {"DotLengthMs=2147483648", "invalid value '2147483648' for DotLengthMs (an integer from -2147483648 to 2147483647)"},
      {"StartTime=1234567", "invalid value '1234567' for StartTime (HHMMSS, a time of day from 000000 to 235959, or empty)"},
      {"StartTime=240000", "invalid value '240000' for StartTime (HHMMSS"},
      {"StartTime=126000", "invalid value '126000' for StartTime"},
      {"StartTime=123460", "invalid value '123460' for StartTime"},
      {"StartTime=1200", "invalid value '1200' for StartTime"},
      {"StartTime=12a000", "invalid value '12a000' for StartTime"},
      {"StartTime= 12000", "invalid value ' 12000' for StartTime"},
      {"StartId.Wpm=7", "invalid value '7' for StartId.Wpm (6, 9, 12 or 15)"},
      {"StopId.Wpm=0", "invalid value '0' for StopId.Wpm (6, 9, 12 or 15)"},
      {"StopId.Wpm=256", "invalid value '256' for StopId.Wpm (6, 9, 12 or 15)"},
      {"StartId.Wpm=fast", "invalid value 'fast' for StartId.Wpm (6, 9, 12 or 15)"},
      {"Texts1=" + std::string(71, 'E'), "for Texts1 (at most 70 characters)"},
      {"Texts2=A=B", "invalid value 'A=B' for Texts2 ('=' is an invalid CW character)"},
      {"Texts1=CQ%", "('%' is an invalid CW character)"},  // a pattern the dialog refuses all the same
      {"Texts1=cq *", "('*' is an invalid CW character)"},
      {"Texts3=DE G3XYZ,", "(',' is an invalid CW character)"},
      {"Texts11=de \xC3\xa9t\xC3\xa9", "invalid value 'de \xC3\xa9t\xC3\xa9' for Texts11 ('\xC3\x89' is an invalid CW character)"},
      {"Texts1=CQ \xE2\x82\xAC", "('\xE2\x82\xAC' is an invalid CW character)"},  // the euro sign, outside Latin-1
      {"Texts1=CQ \xC4", "for Texts1 (not UTF-8 text)"},                               // Latin-1 bytes, not UTF-8
      {"Texts1=\xC0\x80", "for Texts1 (not UTF-8 text)"},                              // an overlong NUL
      {"Texts1=\t", "('\t' is an invalid CW character)"},
  };
  for (const Case& c : cases) {
    KeyerSettings s;
    try {
      ApplySetting(s, c.Assignment);
      ADD_FAILURE() << "accepted " << c.Assignment;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    // The whole listing is compared, so a change to a linked setting before the refusal would be
    // noticed too.
    EXPECT_EQ(Listing(s), Listing(KeyerSettings{})) << "a refused value changes nothing: " << c.Assignment;
  }
}

}  // namespace
}  // namespace vorel::cli
