#pragma once

#include <optional>
#include <string>

#include "cli/Command.h"

namespace vorel::cli {

// render and duration when vorel.ini chooses the digital beacon ([mode]
// digital=1): nothing when a Morse mode is chosen, else the command's exit
// status. A [digital] value that cannot be used is named on stderr and the
// command ends with ExitUsage.

// The whole period as the decoders read it, into a mono 16-bit WAV file at
// --rate (48000 Hz unless given): the first symbol 1 s after the period's
// boundary, which is the file's start, and silence to the period's end.
std::optional<int> RenderDigital(CommandContext& c, const std::string& path);
// The transmission's length and its period.
std::optional<int> DigitalDuration(CommandContext& c);

// The digital beacon of vorel.ini when it is chosen and usable; what stands
// in the way goes to stderr and sets refused.
std::optional<settings::DigitalConfig> ChosenDigital(CommandContext& c, bool& refused);

// render --rate, for the digital beacon and a timetable's cycle.
CommandOption RateOption();
// Its value, 48000 Hz when it is not given. Throws UsageError for another than 8000 to 192000.
std::int32_t RenderRateOf(const CommandContext& c);

}  // namespace vorel::cli
