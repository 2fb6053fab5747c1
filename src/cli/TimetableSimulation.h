#pragma once

#include "cli/Command.h"
#include "cli/TimetableChoice.h"

namespace vorel::cli {

// simulate with a timetable: the cycle that holds --at (UTC), each Morse
// slot run on the simulated clock with its own settings from its instant,
// as one event log; a digital slot is named with its message and its span.
// A timetable with a refusal is named on Err and not simulated (ExitUsage).
int SimulateTimetable(CommandContext& c, const ChosenTimetable& chosen);

}  // namespace vorel::cli
