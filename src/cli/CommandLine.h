#pragma once

#include <span>
#include <string>

#include "cli/Command.h"

namespace vorel::cli {

// Two commands every table has, so none of its own takes their names:
// `help [COMMAND]` means `[COMMAND] --help`.
inline constexpr std::string_view HelpCommandName = "help";
// `completion bash` prints the bash completion of the table.
inline constexpr std::string_view CompletionCommandName = "completion";

// Splits the arguments (without the program name) into the shared options
// (--settings FILE, --set NAME=VALUE, --clock utc|local, --help, --version), the command and its
// own options and arguments. Options may stand before or after the command;
// an option name means the same for every command that has it. A value
// follows its option or is joined to it with '=' (--settings=FILE); after
// "--" every argument is an argument, also one that begins with '-'. Throws
// UsageError naming an unknown command or option, a missing value, a value
// given to a flag, an option of another command, or an argument too many.
Invocation ParseCommandLine(std::span<const std::string> args, std::span<const Command> commands);

// The command of that name, or nullptr.
const Command* FindCommand(std::span<const Command> commands, std::string_view name);

// help and completion as the helps show them; RunCli does their work itself.
std::span<const Command> BuiltinCommands();

// The command of that name in the table or among the built-in ones, or nullptr.
const Command* FindAnyCommand(std::span<const Command> commands, std::string_view name);

}  // namespace vorel::cli
