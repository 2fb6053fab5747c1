#pragma once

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

// The --help text: the usage, the commands with their options, the shared options.
void PrintHelp(std::span<const Command> commands, std::ostream& out);

}  // namespace vorel::cli
