#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/AudioConfig.h"
#include "settings/KeyerSettings.h"

namespace vorel::settings {

// The ramp and the glide a transmission of these settings gets: each at most
// half the shortest element it shapes, so that every element still stands at
// its full level (or on its frequency) for at least half its length and a
// grabber or a decoder reads it as keyed.
struct AudioShaping {
  std::int32_t RampMs = 0;
  std::int32_t GlideMs = 0;
  bool RampLimited = false;
  bool GlideLimited = false;
  double KeyedMs = 0;     // the shortest key-down or key-up the ramp shapes; 0 none
  std::string KeyedName;  // what that is: "the text's dots", "the start identification's dots at 15 WPM"
  double SteppedMs = 0;   // the shortest stretch on one frequency under a held carrier; 0 none
};

AudioShaping ShapingFor(const AudioConfig& audio, const KeyerSettings& s);

// One line for each value limited:
// "[audio] ramp_ms=200 is limited to 40 ms: half of the start identification's dots at 15 WPM (80 ms)"
std::vector<std::string> ShapingNotices(const AudioConfig& audio, const AudioShaping& shaping);

}  // namespace vorel::settings
