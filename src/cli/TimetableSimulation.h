#pragma once

#include "cli/Command.h"
#include "cli/TimetableChoice.h"

namespace vorel::cli {

// simulate with a timetable: the cycle that holds --at (UTC), each slot run
// on the simulated clock with its own settings from its instant, as one
// event log.
// A timetable with a refusal is named on Err and not simulated (ExitUsage).
int SimulateTimetable(CommandContext& c, const ChosenTimetable& chosen);

}  // namespace vorel::cli
