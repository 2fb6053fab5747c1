#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/TimetableChoice.h"

namespace vorel::cli {

// What `simulate` and `run` do before a transmission, as the main window's
// start commands do.

// Takes --later HHMMSS into StartTime for a delayed start; true when the
// transmission starts now. Throws UsageError when the value is no valid time.
bool TakeStartTime(CommandContext& c);

// The main window's checks (the DFCW gap check, and the repeat check when
// asked), and the [audio] values when the sound card sends. A refusal
// prints the window's "Error" message on Err; false then.
bool StartAllowed(CommandContext& c, bool withRepeatCheck);

// The [audio] values whatever the output (render and preview show the sound
// card's signal): each bad one named on Err with vorel.ini's path; false then.
bool AudioValuesAllowed(CommandContext& c);

// Why settings can never make a run that keys, however often it is tried
// again: no port, GPIO lines vorel.ini does not name. Nothing when they can.
// A run refuses them with ExitUsage, which a service does not restart on,
// where a busy or missing device is ExitFailure and is tried again.
std::optional<std::string> RunOutputsFault(const settings::KeyerSettings& s, const settings::SideConfig& side);

// The same for a run of the settings' one text: the outputs, nothing to send
// (the digital beacon: no sound card to sound it), a counted repeat for --endless.
std::optional<std::string> RunSettingsFault(const settings::KeyerSettings& s, const settings::SideConfig& side,
                                            bool endless);

// The same for a timetable's run, beside its own checks: the outputs, and
// each digital slot, named, when no sound card is there to sound it.
std::vector<std::string> TimetableRunFaults(const ChosenTimetable& chosen, const settings::KeyerSettings& s,
                                            const settings::SideConfig& side);

}  // namespace vorel::cli
