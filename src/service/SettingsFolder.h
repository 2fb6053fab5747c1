#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vorel::service {

// What decides where VOREL.SET and vorel.ini are.
struct SettingsInputs {
  std::optional<std::filesystem::path> ExplicitSettings;  // --settings FILE
  bool LocalSettingsExists = false;                       // a VOREL.SET in the current folder
  std::string XdgConfigHome;                              // $XDG_CONFIG_HOME ("" when unset)
  std::string Home;                                       // $HOME ("" when unset)
};

enum class SettingsSource : std::uint8_t {
  Explicit,  // --settings: that file, vorel.ini beside it
  Local,     // a VOREL.SET in the current folder, as always
  Xdg,       // $XDG_CONFIG_HOME/vorel, or ~/.config/vorel
  Current,   // neither a home nor XDG_CONFIG_HOME: the current folder
};

struct SettingsLocation {
  std::filesystem::path SettingsFile;  // VOREL.SET (or the file --settings names)
  std::filesystem::path Folder;        // where vorel.ini goes with it
  SettingsSource Source = SettingsSource::Current;
  // Only the XDG folder is made by the program (CreateSettingsFolder) when
  // the settings are first saved; a folder named on the command line must exist.
  bool CreateOnSave() const { return Source == SettingsSource::Xdg; }
};

// The rule, without looking at the machine: --settings first; then a
// VOREL.SET in the current folder; then $XDG_CONFIG_HOME/vorel when that is
// an absolute path (the XDG rule: a relative one is ignored); then
// $HOME/.config/vorel; with no home at all, the current folder.
SettingsLocation ChooseSettingsLocation(const SettingsInputs& in);

// The inputs of this process: the environment and the current folder.
SettingsInputs CurrentSettingsInputs(std::optional<std::filesystem::path> explicitSettings);

// Makes the settings folder and the parents it lacks with mode 0700, as the
// XDG rules ask for folders they create; nothing when it exists.
[[nodiscard]] bool CreateSettingsFolder(const std::filesystem::path& folder, std::error_code& error);

}  // namespace vorel::service
