#pragma once

#include "cli/Command.h"

namespace vorel::cli {

// The sound-card outputs [audio] output= can name, and the one it names now.
void PrintAudioDevices(CommandContext& c);

}  // namespace vorel::cli
