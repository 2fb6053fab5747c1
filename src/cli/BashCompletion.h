#pragma once

#include <span>
#include <string>

#include "cli/Command.h"

namespace vorel::cli {

// The bash completion script of vorel-cli for a table of commands: the
// commands, each command's own options after it, the shared options
// anywhere, file names after an option of a FILE, the setting names after
// --set, utc and local after --clock. Words joined with '=' (--settings=FILE)
// complete as separate ones do.
std::string BashCompletion(std::span<const Command> commands);

}  // namespace vorel::cli
