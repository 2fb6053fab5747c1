#pragma once

#include <string>

#include "cli/Command.h"
#include "cli/TimetableChoice.h"

namespace vorel::cli {

// render with a timetable: the cycle that holds --at (UTC), or its part
// --from .. --to (MM:SS into it), into one WAV file: each slot's signal at its
// instant, as the sound card sends it (a Morse slot's tone, a digital slot's
// period), silence between. A part longer than a file of MaxCycleWavBytes is
// refused, as is a timetable with a refusal (ExitUsage, named on Err).
int RenderTimetable(CommandContext& c, const ChosenTimetable& chosen, const std::string& path);

// 16-bit samples: a 60-minute cycle at 48 kHz is 346 MB, a day's 8.3 GB.
inline constexpr std::int64_t MaxCycleWavBytes = std::int64_t{1} << 30;

// render --from and --to.
std::vector<CommandOption> CyclePartOptions();

}  // namespace vorel::cli
