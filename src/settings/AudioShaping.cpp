/*
 * Fits the ramp and glide times of the sound card signal to the keying, so that neither takes more
 * than half of the shortest stretch it has to fit into. ShapingFor collects the candidate lengths
 * in two groups, stretches where the carrier is keyed and stretches where the frequency steps
 * under a held carrier, and limits the ramp by the first and the glide by the second.
 * ShapingNotices then words the limits that took effect, using the result of ShapingFor.
 */
#include "settings/AudioShaping.h"

#include <cmath>

#include "core/Timing.h"

namespace vorel::settings {

namespace {

std::string Ms(double ms) {
  const double rounded = std::round(ms * 10) / 10;
  std::string text = std::to_string(rounded);
  // Trims the six decimals of to_string: 33.333 ends as "33.3 ms", and 40 goes through "40." to
  // "40 ms".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) text.pop_back();
  return text + " ms";
}

struct Shortest {
  double Ms = 0;
  std::string Name;
  void Take(double ms, const std::string& name) {
    // Zero in Ms means nothing was taken yet, so lengths of zero or less are skipped. On a tie the
    // first name stays.
    if (ms <= 0 || (Ms > 0 && ms >= Ms)) return;
    Ms = ms;
    Name = name;
  }
};

std::int32_t Limited(std::int32_t wanted, double shortestMs, bool& limited) {
  // No stretch of this kind exists, so there is nothing to limit by.
  if (shortestMs <= 0) return wanted;
  // Rounded down to stay within half: 33 ms gives 16, so a wanted 20 becomes 16, while a wanted 16
  // passes unlimited.
  const auto half = static_cast<std::int32_t>(std::floor(shortestMs / 2));
  limited = wanted > half;
  return limited ? half : wanted;
}

}  // namespace

AudioShaping ShapingFor(const AudioConfig& audio, const KeyerSettings& s) {
  Shortest keyed;
  Shortest stepped;
  const double dot = s.DotLengthMs > 0 ? s.DotLengthMs : 0;
  if (s.DfcwMode) {
    const core::ElementTable t = core::TextElementTable(s.Timing(), s.DotLengthMs, s.KeyGapMs);
    keyed.Take(dot, "the text's elements");
    keyed.Take(t.KeyGapMs, "the DFCW gap");
    keyed.Take(t.CharSpaceMs, "the text's character space");
    // Elements sent without a gap between them change frequency under the carrier.
    if (s.KeyGapMs <= 0 || s.OmitGaps) stepped.Take(dot, "the text's elements");
  } else if (s.Fskcw()) {
    stepped.Take(dot, "the text's dots");  // the carrier is held for the whole text
  } else {
    keyed.Take(dot, "the text's dots");
  }
  const auto id = [&keyed](const IdMessage& m, const char* which) {
    if (!m.Enabled || m.Wpm == 0) return;
    keyed.Take(core::IdElementTable(m.Wpm).DotMs / 2,
               std::string("the ") + which + " identification's dots at " + std::to_string(m.Wpm) + " WPM");
  };
  id(s.StartId, "start");
  id(s.StopId, "stop");

  AudioShaping shaping;
  shaping.KeyedMs = keyed.Ms;
  shaping.KeyedName = keyed.Name;
  shaping.SteppedMs = stepped.Ms;
  shaping.RampMs = Limited(audio.RampMs, keyed.Ms, shaping.RampLimited);
  shaping.GlideMs = Limited(audio.GlideMs, stepped.Ms, shaping.GlideLimited);
  return shaping;
}

std::vector<std::string> ShapingNotices(const AudioConfig& audio, const AudioShaping& shaping) {
  std::vector<std::string> notices;
  if (shaping.RampLimited) {
    notices.push_back("[audio] ramp_ms=" + std::to_string(audio.RampMs) + " is limited to " +
                      std::to_string(shaping.RampMs) + " ms: half of " + shaping.KeyedName + " (" +
                      Ms(shaping.KeyedMs) + ")");
  }
  if (shaping.GlideLimited) {
    notices.push_back("[audio] glide_ms=" + std::to_string(audio.GlideMs) + " is limited to " +
                      std::to_string(shaping.GlideMs) + " ms: half of the text's elements (" +
                      Ms(shaping.SteppedMs) + ")");
  }
  return notices;
}

}  // namespace vorel::settings
