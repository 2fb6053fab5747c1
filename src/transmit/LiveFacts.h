#pragma once

// What the live view under the transmission window says, worked out from the
// engine's record at one instant (no Qt): when the text being sent ends, when
// the next transmission starts, the clock with its zone.

#include <cstdint>
#include <optional>
#include <string>

#include "core/Timing.h"
#include "settings/KeyerSettings.h"

namespace vorel::transmit {

// A main text's times from its first element boundary: to the end of its
// last character space (what TextDuration counts) and to its last key-up,
// where its signal ends and the engine goes on.
struct TextTimesMs {
  std::int64_t AllMs = 0;
  std::int64_t LastKeyUpMs = 0;
};
TextTimesMs TextTimes(std::string_view text, std::int32_t dotLengthMs, std::int32_t keyGapMs,
                      const core::TimingMode& mode);

// "text ends at 14:23:35 (2'05" left)", in whole seconds of the clock.
std::string TextEndsText(std::int32_t endMs, std::int32_t nowMs);
// "text takes 2'05""
std::string TextTakesText(std::int32_t textSeconds);
// "next start 14:30:00, in 1'32"", the countdown in whole seconds of the clock
// (a start earlier in the day than now is tomorrow's).
std::string NextStartText(std::int32_t startMs, std::int32_t nowMs);
// "14:21:30 UTC" or "14:21:30 local"
std::string ClockText(std::int32_t nowMs, bool utc);

}  // namespace vorel::transmit
