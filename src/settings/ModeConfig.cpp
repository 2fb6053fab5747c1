/*
 * Settles which mode is sent, from the Morse mode in KeyerSettings and the choices in vorel.ini.
 * ChooseMode stores a choice in both places; ApplyModeChoice then derives FskcwMode and Digital
 * from them, so it must run after any such change. SettingsAsKeyed makes a copy for one use of the
 * transmission window and leaves the stored settings alone.
 */
#include "settings/ModeConfig.h"

#include "settings/DigitalConfig.h"

#include <cctype>
#include <string>
#include <utility>

namespace vorel::settings {

bool FskcwChosen(const SideConfig& config) {
  std::string value = config.Value(ModeSection, "fskcw");
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "1" || value == "yes" || value == "true" || value == "on";
}

namespace {

constexpr std::uint8_t QrssRatio3 = 3;
constexpr std::uint8_t DfcwSingleSpace = 1;

}  // namespace

bool SetFskcwChosen(SideConfig& config, bool chosen) {
  // Meanings are compared, not text, so a "yes" stays as written when FSKCW is chosen again, and a
  // missing key stays missing when it is not.
  if (chosen == FskcwChosen(config)) return false;
  config.SetValue(ModeSection, "fskcw", chosen ? "1" : "0");
  return true;
}

bool SetDigitalChosen(SideConfig& config, std::optional<digital::DigitalMode> mode) {
  const std::string chosen = config.Value(ModeSection, DigitalChoiceKey);
  if (!mode) {
    // A value that was neither 1 nor 0 is mended by the choice too.
    if (chosen.empty() || chosen == "0") return false;
    config.SetValue(ModeSection, DigitalChoiceKey, "0");
    return true;
  }
  bool wrote = false;
  if (chosen != "1") {
    config.SetValue(ModeSection, DigitalChoiceKey, "1");
    wrote = true;
  }
  // The word as written stays when it already names the mode (FST4W-300).
  if (digital::ParseModeWord(config.Value(DigitalSection, "mode")) != mode) {
    // A word that names no mode gives an empty optional, which differs from the chosen mode, so it
    // is replaced too.
    config.SetValue(DigitalSection, "mode", digital::ModeWord(*mode));
    wrote = true;
  }
  return wrote;
}

void ApplyModeChoice(KeyerSettings& settings, const SideConfig& config) {
  // DfcwMode must already be loaded here, as it decides whether the fskcw key counts.
  settings.FskcwMode = !settings.DfcwMode && FskcwChosen(config);
  DigitalConfig digital = ReadDigitalConfig(config);
  settings.Digital.reset();
  if (digital.Chosen || !digital.ChoiceProblem.empty()) settings.Digital = std::move(digital);
}

KeyerSettings SettingsAsKeyed(const KeyerSettings& settings, KeyFormMode mode) {
  KeyerSettings keyed = settings;
  // This comes before the test below, so a QSO line or transmitter test keeps its DFCW or FSKCW
  // flags.
  if (mode != KeyFormMode::Transmit) keyed.Digital.reset();
  if (keyed.DigitalChosen()) {
    keyed.DfcwMode = false;
    keyed.FskcwMode = false;
  }
  return keyed;
}

std::optional<ModeChoice> ParseModeChoice(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "qrss") return ModeChoice{ModeChoice::Family::Qrss};
  if (lower == "dfcw") return ModeChoice{ModeChoice::Family::Dfcw};
  if (lower == "fskcw") return ModeChoice{ModeChoice::Family::Fskcw};
  if (const auto mode = digital::ParseModeWord(word)) return ModeChoice{ModeChoice::Family::Digital, *mode};
  return std::nullopt;
}

std::vector<std::string> ModeChoiceList() {
  std::vector<std::string> words{"qrss", "dfcw", "fskcw"};
  for (const digital::DigitalMode mode : digital::AllDigitalModes) words.emplace_back(digital::ModeWord(mode));
  return words;
}

std::string ModeChoiceWords() {
  const std::vector<std::string> list = ModeChoiceList();
  std::string words;
  // The first word is tested first, so it gets no separator; three words would read "a, b or c".
  for (std::size_t i = 0; i < list.size(); ++i)
    words.append(i == 0 ? "" : i + 1 == list.size() ? " or " : ", ").append(list[i]);
  return words;
}

void ChooseMode(KeyerSettings& settings, SideConfig& config, const ModeChoice& choice) {
  using Family = ModeChoice::Family;
  if (choice.Kind == Family::Digital) {
    SetDigitalChosen(config, choice.Digital);
    return;
  }
  SetDigitalChosen(config, std::nullopt);
  const bool dfcw = choice.Kind == Family::Dfcw;
  // QRSS and FSKCW share a family here: going from one to the other keeps ModeVariant, while DFCW
  // to FSKCW sets it to 3.
  if (dfcw != settings.DfcwMode) {
    settings.DfcwMode = dfcw;
    settings.ModeVariant = dfcw ? DfcwSingleSpace : QrssRatio3;
  }
  // Choosing DFCW leaves the fskcw key as it was, since DfcwMode overrides it in ApplyModeChoice.
  if (!dfcw) SetFskcwChosen(config, choice.Kind == Family::Fskcw);
}

}  // namespace vorel::settings
