#pragma once

#include "cli/Command.h"

namespace vorel::cli {

// [cat], what Hamlib makes of it, and whether rigctld answers (never PTT).
void PrintRigControl(CommandContext& c);
// [gpio], and the GPIO chips and lines present with who holds them (none is requested).
void PrintGpio(CommandContext& c);

}  // namespace vorel::cli
