#pragma once

// From the settings to the picture: the mode and the audio settings that
// shape the signal, the title, and a simulated run of the transmission the
// settings describe, as the windows and vorel-cli preview draw it.

#include <cstdint>
#include <span>
#include <string>

#include "preview/PreviewPicture.h"
#include "preview/Traces.h"
#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"

namespace vorel::preview {

// The digital beacon when vorel.ini chooses it; DFCW when the settings say
// so; otherwise FSKCW when vorel.ini's [mode] chooses it, else QRSS.
PreviewMode ModeFor(const settings::KeyerSettings& s, const settings::SideConfig& side);
// The mode the settings key by themselves, [mode] not read (a timetable's slot).
PreviewMode ModeOf(const settings::KeyerSettings& s);

// The options for frames of frameMinutes: [audio]'s tone and shift, its ramp
// as the elements allow it, the title, the planner's warnings and what the
// ramp or the glide is limited to. Bad [audio] values show as their defaults:
// the caller refuses them first (settings::AudioRefusal). The digital beacon:
// its four tones and its title; the planner's notes are of the Morse text.
PreviewOptions OptionsFor(const settings::KeyerSettings& s, const settings::SideConfig& side,
                          std::int32_t frameMinutes, std::optional<std::int32_t> startSeconds);

// "QRSS, 3 s dots, text 1 "E", 10-minute frames";
// "FST4W-300 "G4ABC IO91 37" at 1500.00 Hz, 10-minute frames"
std::string TitleFor(const settings::KeyerSettings& s, PreviewMode mode, std::int32_t frameMinutes);

// The carrier of a run from its event log (TracesFromLog), and in digital
// mode each transmission's symbols on their tones (SplitIntoSymbols).
Traces TracesFor(const settings::KeyerSettings& s, std::span<const engine::SimEvent> events, std::int32_t startMs,
                 std::int64_t endElapsedMs, PreviewMode mode);

// The transmission window in transmit mode on a simulated clock started at
// startMs (time of day), starting now or at StartTime, for at most forMs.
// The settings are copied: the run changes nothing of the caller's.
Traces SimulateTraces(settings::KeyerSettings s, std::int32_t startMs, bool startNow, std::int64_t forMs,
                      PreviewMode mode);

}  // namespace vorel::preview
