#pragma once

#include <span>
#include <string>

#include "cli/Command.h"

namespace vorel::cli {

// Splits the arguments (without the program name) into the shared options
// (--settings FILE, --set NAME=VALUE, --clock utc|local, --help, --version), the command and its
// own options and arguments. Options may stand before or after the command;
// an option name means the same for every command that has it. Throws
// UsageError naming an unknown command or option, a missing value, an option
// of another command, or an argument too many.
Invocation ParseCommandLine(std::span<const std::string> args, std::span<const Command> commands);

// The command of that name, or nullptr.
const Command* FindCommand(std::span<const Command> commands, std::string_view name);

}  // namespace vorel::cli
