/*
 * Settles which settings file a run uses and which folder goes with it. CurrentSettingsInputs
 * reads the process's surroundings once, and ChooseSettingsLocation works from those values alone,
 * taking the first choice that fits. CreateSettingsFolder is a separate step, so choosing a
 * location changes nothing on disk.
 */
#include "service/SettingsFolder.h"

#include <sys/stat.h>

#include <cstdlib>

#include "service/Environment.h"
#include "service/Folders.h"
#include "settings/SettingsFile.h"

namespace vorel::service {

namespace fs = std::filesystem;

SettingsLocation ChooseSettingsLocation(const SettingsInputs& in) {
  const auto inFolder = [](const fs::path& folder, SettingsSource source) {
    return SettingsLocation{folder / settings::SettingsFileName, folder, source};
  };
  if (in.ExplicitSettings) {
    // The folder of "VOREL.SET" alone is the current one, written "" as the program always had it.
    return {*in.ExplicitSettings, in.ExplicitSettings->parent_path(), SettingsSource::Explicit};
  }
  if (in.LocalSettingsExists) return {settings::SettingsFileName, fs::path("."), SettingsSource::Local};
  const fs::path xdg(in.XdgConfigHome);
  // An unset variable arrives as "", which is not an absolute path, so unset and relative values
  // both fall through to the next choice.
  if (xdg.is_absolute()) return inFolder(xdg / "vorel", SettingsSource::Xdg);
  const fs::path home(in.Home);
  if (home.is_absolute()) return inFolder(home / ".config" / "vorel", SettingsSource::Xdg);
  return {settings::SettingsFileName, fs::path("."), SettingsSource::Current};
}

SettingsInputs CurrentSettingsInputs(std::optional<fs::path> explicitSettings) {
  struct stat info {};
  // stat follows symbolic links: a link to a regular file counts, a folder of that name does not.
  const bool local = ::stat(settings::SettingsFileName, &info) == 0 && S_ISREG(info.st_mode);
  return {std::move(explicitSettings), local, EnvValue("XDG_CONFIG_HOME"), EnvValue("HOME")};
}

bool CreateSettingsFolder(const fs::path& folder, std::error_code& error) {
  return MakeFolders(folder.empty() ? fs::path(".") : folder, 0700, error);
}

}  // namespace vorel::service
