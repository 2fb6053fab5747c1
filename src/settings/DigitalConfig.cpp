#include "settings/DigitalConfig.h"

#include <charconv>

#include "settings/AudioConfig.h"
#include "settings/ModeConfig.h"

namespace vorel::settings {

namespace {

constexpr const char* DigitalKey = "digital";  // in [mode]

std::string Bad(const char* section, const char* key, const std::string& value, const std::string& why) {
  return std::string(SideConfigFileName) + " [" + section + "] " + key + "=" + value + ": " + why;
}

std::string Missing(const char* key, const char* what) {
  return std::string(SideConfigFileName) + " [" + DigitalSection + "] has no " + key + "=: give " + what;
}

// Digits only, at most 9 of them; nothing for signs, spaces or anything else.
std::optional<std::int32_t> Whole(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::optional<digital::BeaconMessage> DigitalConfig::Message() const {
  if (!Problems.empty()) return std::nullopt;
  return digital::CheckBeaconMessage(Call, Grid, Dbm, Mode).Message;
}

DigitalConfig ReadDigitalConfig(const SideConfig& config) {
  DigitalConfig d;
  const auto value = [&config](const char* key) { return config.Value(DigitalSection, key); };

  const std::string chosen = config.Value(ModeSection, DigitalKey);
  if (chosen == "1")
    d.Chosen = true;
  else if (!chosen.empty() && chosen != "0")
    d.ChoiceProblem = Bad(ModeSection, DigitalKey, chosen, "use 1 (the digital beacon) or 0 (the Morse mode)");

  const std::string mode = value("mode");
  bool modeKnown = false;
  if (mode.empty()) {
    d.Problems.push_back(Missing("mode", "wspr-2, fst4w-120, fst4w-300, fst4w-900 or fst4w-1800"));
  } else if (const auto parsed = digital::ParseModeWord(mode)) {
    d.Mode = *parsed;
    modeKnown = true;
  } else {
    d.Problems.push_back(
        Bad(DigitalSection, "mode", mode, "not a digital mode: wspr-2, fst4w-120, fst4w-300, fst4w-900 or fst4w-1800"));
  }

  d.Call = value("call");
  if (d.Call.empty())
    d.Problems.push_back(Missing("call", "the station's callsign"));
  else if (std::string why = digital::CallProblem(d.Call); !why.empty())
    d.Problems.push_back(Bad(DigitalSection, "call", d.Call, why));

  d.Grid = value("grid");
  if (d.Grid.empty())
    d.Problems.push_back(Missing("grid", "the station's 4-character locator"));
  else if (std::string why = digital::GridProblem(d.Grid); !why.empty())
    d.Problems.push_back(Bad(DigitalSection, "grid", d.Grid, why));

  const std::string dbm = value("dbm");
  if (dbm.empty()) {
    d.Problems.push_back(Missing("dbm", "the transmitter's power in dBm"));
  } else if (const auto parsed = Whole(dbm); !parsed) {
    d.Problems.push_back(Bad(DigitalSection, "dbm", dbm, "not a power in whole dBm"));
  } else {
    d.Dbm = *parsed;
    // The WSPR steps only matter once the mode is known to be WSPR.
    const digital::DigitalMode checkedAs = modeKnown ? d.Mode : digital::DigitalMode::Fst4w120;
    if (std::string why = digital::DbmProblem(d.Dbm, checkedAs); !why.empty())
      d.Problems.push_back(Bad(DigitalSection, "dbm", dbm, why));
  }

  if (const std::string hz = value("audio_hz"); !hz.empty()) {
    const auto centiHz = ParseCentiHz(hz);
    if (centiHz && *centiHz >= MinDigitalAudioCentiHz && *centiHz <= MaxDigitalAudioCentiHz)
      d.AudioCentiHz = *centiHz;
    else
      d.Problems.push_back(Bad(DigitalSection, "audio_hz", hz, "not a frequency from 100 to 5000 Hz"));
  }

  if (const std::string share = value("share"); !share.empty()) {
    const auto percent = Whole(share);
    if (percent && *percent >= 1 && *percent <= 100)
      d.SharePercent = *percent;
    else
      d.Problems.push_back(Bad(DigitalSection, "share", share, "not a percentage of the periods from 1 to 100"));
  }
  return d;
}

void WriteDigitalConfig(SideConfig& config, const DigitalConfig& digital) {
  config.SetValue(ModeSection, DigitalKey, digital.Chosen ? "1" : "0");
  config.SetValue(DigitalSection, "mode", digital::ModeWord(digital.Mode));
  config.SetValue(DigitalSection, "call", digital.Call);
  config.SetValue(DigitalSection, "grid", digital.Grid);
  config.SetValue(DigitalSection, "dbm", std::to_string(digital.Dbm));
  config.SetValue(DigitalSection, "audio_hz", FormatCentiHz(digital.AudioCentiHz));
  config.SetValue(DigitalSection, "share", std::to_string(digital.SharePercent));
}

}  // namespace vorel::settings
