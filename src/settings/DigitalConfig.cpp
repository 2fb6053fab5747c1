/*
 * Turns the digital beacon's entries in vorel.ini into a DigitalConfig and writes one back.
 * Reading does not stop at a bad value: each field adds its own line to Problems, so one pass
 * names them all. The numeric readers give only a reason, which ReadDigitalConfig wraps with
 * section, key and text through Bad. Message yields something to send only once Problems is empty.
 */
#include "settings/DigitalConfig.h"

#include <charconv>

#include "settings/AudioConfig.h"
#include "settings/ModeConfig.h"

namespace vorel::settings {

namespace {

std::string Bad(const char* section, const char* key, const std::string& value, const std::string& why) {
  return std::string(SideConfigFileName) + " [" + section + "] " + key + "=" + value + ": " + why;
}

std::string Missing(const char* key, const char* what) {
  return std::string(SideConfigFileName) + " [" + DigitalSection + "] has no " + key + "=: give " + what;
}

// Digits only, at most 9 of them; nothing for signs, spaces or anything else.
std::optional<std::int32_t> Whole(std::string_view text) {
  // Nine digits give at most 999999999, which fits 32 bits, so the conversion below cannot
  // overflow and its result needs no check.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

DigitalNumber ReadDigitalDbm(std::string_view text, std::optional<digital::DigitalMode> mode) {
  const auto dbm = Whole(text);
  if (!dbm) return {0, "not a power in whole dBm"};
  // With no known mode an FST4W mode stands in, so the WSPR rule for the last digit is not held
  // against a power whose mode is still in doubt.
  return {*dbm, digital::DbmProblem(*dbm, mode.value_or(digital::DigitalMode::Fst4w120))};
}

DigitalNumber ReadDigitalAudioCentiHz(std::string_view text) {
  const auto centiHz = ParseCentiHz(std::string(text));
  // The limits are in hundredths of a hertz and both are allowed: 1500 Hz is compared as 150000.
  if (centiHz && *centiHz >= MinDigitalAudioCentiHz && *centiHz <= MaxDigitalAudioCentiHz) return {*centiHz, {}};
  return {0, "not a frequency from 100 to 5000 Hz"};
}

DigitalNumber ReadDigitalShare(std::string_view text) {
  const auto percent = Whole(text);
  if (percent && *percent >= 1 && *percent <= 100) return {*percent, {}};
  return {0, "not a percentage of the periods from 1 to 100"};
}

std::optional<digital::BeaconMessage> DigitalConfig::Message() const {
  // Only Problems is asked here; a ChoiceProblem is kept apart and does not hold the message back.
  if (!Problems.empty()) return std::nullopt;
  return digital::CheckBeaconMessage(Call, Grid, Dbm, Mode).Message;
}

DigitalConfig ReadDigitalConfig(const SideConfig& config) {
  DigitalConfig d;
  const auto value = [&config](const char* key) { return config.Value(DigitalSection, key); };

  const std::string chosen = config.Value(ModeSection, DigitalChoiceKey);
  if (chosen == "1")
    d.Chosen = true;
  else if (!chosen.empty() && chosen != "0")
    d.ChoiceProblem = Bad(ModeSection, DigitalChoiceKey, chosen, "use 1 (the digital beacon) or 0 (the Morse mode)");

  const std::string mode = value("mode");
  // Mode holds its WSPR-2 default even when the word is missing or unreadable, so this flag is
  // what tells a mode really read from that default.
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
  } else {
    const DigitalNumber parsed = ReadDigitalDbm(dbm, modeKnown ? std::optional(d.Mode) : std::nullopt);
    // A whole number that breaks the mode's rule is still stored beside its problem, while text
    // that is no number leaves 0. The narrowing is harmless, as Whole takes nine digits at most.
    d.Dbm = static_cast<std::int32_t>(parsed.Value);
    if (!parsed.Problem.empty()) d.Problems.push_back(Bad(DigitalSection, "dbm", dbm, parsed.Problem));
  }

  if (const std::string hz = value("audio_hz"); !hz.empty()) {
    const DigitalNumber parsed = ReadDigitalAudioCentiHz(hz);
    // A bad frequency leaves the default of 1500 Hz in place, but the entry in Problems still
    // keeps Message from returning anything.
    if (parsed.Problem.empty())
      d.AudioCentiHz = parsed.Value;
    else
      d.Problems.push_back(Bad(DigitalSection, "audio_hz", hz, parsed.Problem));
  }

  if (const std::string share = value("share"); !share.empty()) {
    const DigitalNumber parsed = ReadDigitalShare(share);
    if (parsed.Problem.empty())
      d.SharePercent = static_cast<std::int32_t>(parsed.Value);
    else
      d.Problems.push_back(Bad(DigitalSection, "share", share, parsed.Problem));
  }
  return d;
}

void WriteDigitalConfig(SideConfig& config, const DigitalConfig& digital) {
  // The other keys are written from the fields without asking Problems, so a field still at its
  // default goes out as that default.
  if (digital.ChoiceProblem.empty()) config.SetValue(ModeSection, DigitalChoiceKey, digital.Chosen ? "1" : "0");
  config.SetValue(DigitalSection, "mode", digital::ModeWord(digital.Mode));
  config.SetValue(DigitalSection, "call", digital.Call);
  config.SetValue(DigitalSection, "grid", digital.Grid);
  config.SetValue(DigitalSection, "dbm", std::to_string(digital.Dbm));
  config.SetValue(DigitalSection, "audio_hz", FormatCentiHz(digital.AudioCentiHz));
  config.SetValue(DigitalSection, "share", std::to_string(digital.SharePercent));
}

}  // namespace vorel::settings
