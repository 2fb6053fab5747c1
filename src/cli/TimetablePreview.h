#pragma once

#include <cstdint>
#include <string>

#include "cli/Command.h"
#include "cli/TimetableChoice.h"

namespace vorel::cli {

// preview with a timetable: the cycle that holds --at (UTC), or its part
// --from .. --to, as a grabber shows it: its frames of frameMinutes aligned
// to the clock, stacked, each slot on its frequencies with its label at its
// instant; the checks' warnings on Out. A timetable with a refusal is named
// on Err and not drawn (ExitUsage).
int PreviewTimetable(CommandContext& c, const ChosenTimetable& chosen, const std::string& png,
                     std::int32_t frameMinutes, int widthPx);

}  // namespace vorel::cli
