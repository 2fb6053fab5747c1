#pragma once

// What a grabber's picture will show wrong before anything is sent: a text
// longer than a frame, repeats that land elsewhere in every frame, a start
// off the frames' grid. Frames are aligned to the clock (00:00, 00:10, ...).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/KeyerSettings.h"

namespace vorel::settings {

inline constexpr std::int32_t DefaultFrameMinutes = 10;

// Minutes from one start of the text to the next, as the engine keeps them:
// RepeatMinutes (the interval, or the cycle budget's minutes plus one when it
// is 0) without synchronisation, (RepeatMinutes div S + 1) x S with S minutes.
std::int32_t RepeatCycleMinutes(const KeyerSettings& s);

// The planner's warnings for frames of frameMinutes (> 0), one sentence each,
// in the order: the text's length, the repeats, the start. startSeconds is the
// start's time of day when known (a start now or at StartTime); without it
// only a synchronisation can say where the text starts.
std::vector<std::string> PlannerWarnings(const KeyerSettings& s, std::int32_t frameMinutes,
                                         std::optional<std::int32_t> startSeconds = std::nullopt);

}  // namespace vorel::settings
