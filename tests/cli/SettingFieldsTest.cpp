#include "cli/SettingFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "cli/Command.h"

namespace vorel::cli {
namespace {

using settings::KeyerSettings;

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
  if (name.starts_with("Texts")) return "CQ " + name;
  if (name == "StartTime") return "123456";
  if (value == "0") return "1";
  if (value == "1") return "0";
  return std::string("2").append(value, 1);
}

TEST(SettingFields, EveryPrintedSettingCanBeSetByItsName) {
  KeyerSettings s;
  for (const auto& [name, value] : Listing(KeyerSettings{})) {
    const std::string changed = Changed(name, value);
    ApplySetting(s, name + "=" + changed);
    const auto shown = Listing(s);
    const auto it = std::ranges::find(shown, name, &std::pair<std::string, std::string>::first);
    ASSERT_NE(it, shown.end()) << name;
    EXPECT_EQ(it->second, changed) << name;
  }
  EXPECT_EQ(s.DotLengthMs, 2000);
  EXPECT_EQ(s.KeyGapMs, 1);
  EXPECT_EQ(s.SelectedText, 0);
  EXPECT_EQ(s.Text(12), "CQ Texts12");
}

TEST(SettingFields, LinkedSettingsChangeTogether) {
  KeyerSettings s;
  ApplySetting(s, "Texts11=DE G3XYZ");
  ApplySetting(s, "Texts12=SK");
  EXPECT_EQ(s.StartId.Text, "DE G3XYZ");
  EXPECT_EQ(s.StopId.Text, "SK");
  ApplySetting(s, "StartId.Wpm=12");
  EXPECT_EQ(s.StopId.Wpm, 12);
  ApplySetting(s, "StopId.Wpm=15");
  EXPECT_EQ(s.StartId.Wpm, 15);
  ApplySetting(s, "Texts1=");
  EXPECT_TRUE(s.Text(1).Empty());
  ApplySetting(s, "Texts2=A=B");
  EXPECT_EQ(s.Text(2), "A=B") << "the value is everything after the first =";
  ApplySetting(s, "KeyGapMs=-2147483648");
  EXPECT_EQ(s.KeyGapMs, -2147483648LL);
}

TEST(SettingFields, BadNamesAndValuesAreRefusedByName) {
  struct Case {
    std::string Assignment;
    std::string Message;
  };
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
      {"StartTime=1234567", "invalid value '1234567' for StartTime (at most 6 characters)"},
      {"Texts1=" + std::string(71, 'E'), "for Texts1 (at most 70 characters)"},
  };
  for (const Case& c : cases) {
    KeyerSettings s;
    try {
      ApplySetting(s, c.Assignment);
      ADD_FAILURE() << "accepted " << c.Assignment;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    EXPECT_EQ(Listing(s), Listing(KeyerSettings{})) << "a refused value changes nothing: " << c.Assignment;
  }
}

}  // namespace
}  // namespace vorel::cli
