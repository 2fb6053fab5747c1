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

void SetFskcwChosen(SideConfig& config, bool chosen) {
  if (chosen == FskcwChosen(config)) return;  // an untouched file stays as it is
  config.SetValue(ModeSection, "fskcw", chosen ? "1" : "0");
}

void ApplyModeChoice(KeyerSettings& settings, const SideConfig& config) {
  settings.FskcwMode = !settings.DfcwMode && FskcwChosen(config);
  DigitalConfig digital = ReadDigitalConfig(config);
  settings.Digital.reset();
  if (digital.Chosen || !digital.ChoiceProblem.empty()) settings.Digital = std::move(digital);
}

KeyerSettings SettingsAsKeyed(const KeyerSettings& settings) {
  KeyerSettings keyed = settings;
  if (keyed.DigitalChosen()) {
    keyed.DfcwMode = false;
    keyed.FskcwMode = false;
  }
  return keyed;
}

}  // namespace vorel::settings
