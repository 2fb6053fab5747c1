/*
 * Prints the settings as NAME=VALUE and, with --write, saves them too. The listing comes before
 * the save, so Out already has every setting even when the folder or the file then fails and the
 * command ends with ExitFailure.
 */
#include "cli/Command.h"
#include "cli/SettingFields.h"

namespace vorel::cli {

namespace {

int RunSettings(CommandContext& c) {
  // VOREL.SET would keep half of the choice and vorel.ini the other half.
  if (c.Args.Mode && c.Args.Has("--write"))
    throw UsageError("settings --write saves --set changes; --mode chooses for one run only");
  PrintSettings(c.Settings, c.Out);
  if (!c.Args.Has("--write")) return ExitOk;
  std::error_code error;
  // The folder is made only when the location asks for it; if that fails, Save is not tried.
  if (c.Location.CreateOnSave() && !service::CreateSettingsFolder(c.Location.Folder, error)) {
    c.Err << "vorel-cli: cannot create " << c.Location.Folder.string() << ": " << error.message() << '\n';
    return ExitFailure;
  }
  if (c.File.Save(c.SettingsPath, c.Settings, error)) return ExitOk;
  c.Err << "vorel-cli: cannot write " << c.SettingsPath.string() << ": " << error.message() << '\n';
  return ExitFailure;
}

}  // namespace

Command SettingsCommand() {
  return {
      .Name = "settings",
      .Summary = "print every setting as NAME=VALUE, one a line, in declaration order",
      .Options = {{"--write", "", "save the settings file after the --set changes"}},
      .ArgumentsUsage = "",
      .MaxArguments = 0,
      .Run = RunSettings,
  };
}

}  // namespace vorel::cli
