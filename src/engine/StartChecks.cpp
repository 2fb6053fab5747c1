/*
 * Finds the first objection to a start and returns it alone, so the order of the tests decides
 * which message is shown.
 */
#include "engine/StartChecks.h"

#include "settings/Cycle.h"

namespace vorel::engine {

std::optional<std::string_view> StartRefusal(const settings::KeyerSettings& s, bool withRepeatCheck) {
  if (s.DigitalChosen()) {
    // The Morse text's checks concern nothing the digital beacon sends.
    const settings::DigitalConfig& digital = *s.Digital;
    if (!digital.ChoiceProblem.empty()) return digital.ChoiceProblem;
    if (!digital.Problems.empty()) return digital.Problems.front();
    if (!digital.Message()) return NoDigitalMessage;
    return std::nullopt;
  }
  // Equal lengths are refused too: a 500 ms gap with a 500 ms dot gets this message, even if the
  // repeat time is exceeded as well.
  if (s.DfcwMode && s.KeyGapMs >= s.DotLengthMs) return DfcwGapMessage;
  if (withRepeatCheck && settings::RepeatTimeExceeded(s)) return RepeatTimeMessage;
  return std::nullopt;
}

}  // namespace vorel::engine
