#pragma once

#include <filesystem>
#include <utility>

#include "settings/SettingsFile.h"

namespace vorel::ui {

// Where the program reads and saves its settings: VOREL.SET (or the file
// `vorel --settings FILE` names) and vorel.ini in the folder beside it.
struct SettingsPaths {
  // A folder holding both files under their own names.
  SettingsPaths(const std::filesystem::path& folder)  // implicit: a folder is the usual case
      : SettingsFile(folder / settings::SettingsFileName), Folder(folder) {}
  SettingsPaths(std::filesystem::path settingsFile, std::filesystem::path folder)
      : SettingsFile(std::move(settingsFile)), Folder(std::move(folder)) {}

  std::filesystem::path SettingsFile;
  std::filesystem::path Folder;  // vorel.ini's
};

}  // namespace vorel::ui
