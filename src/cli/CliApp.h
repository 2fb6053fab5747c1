#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

#include "cli/Command.h"

namespace vorel::cli {

// Runs vorel-cli over a table of commands: parses the arguments (without the
// program name), loads the settings file and vorel.ini beside it, applies the
// --set overrides in order and runs the command. Usage errors go to err with
// ExitUsage before anything is written; returns the exit status.
int RunCli(std::span<const Command> commands, std::span<const std::string> args, std::ostream& out,
           std::ostream& err);

// VOREL.SET and vorel.ini as every command sees them: the files, then the
// command line's --clock, --mode and --set on top (only in memory: vorel-cli never
// writes vorel.ini). A refused file leaves the defaults and says why in
// file.Problem() or side.Problem().
void LoadSettings(const Invocation& inv, const std::filesystem::path& settingsPath,
                  const std::filesystem::path& sidePath, settings::KeyerSettings& s, settings::SettingsFile& file,
                  settings::SideConfig& side);

// The --help text: the usage, the commands with their options, the shared options.
void PrintHelp(std::span<const Command> commands, std::ostream& out);

// COMMAND --help: that command's usage and options.
void PrintCommandHelp(const Command& command, std::ostream& out);

}  // namespace vorel::cli
