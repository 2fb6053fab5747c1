/*
 * Tests the settings in a fixed order, so the gap message wins when both checks would refuse.
 */
#include "engine/StartChecks.h"

#include "settings/Cycle.h"

namespace vorel::engine {

std::optional<std::string_view> StartRefusal(const settings::KeyerSettings& s, bool withRepeatCheck) {
  // A gap equal to the dot length is refused too.
  if (s.DfcwMode && s.KeyGapMs >= s.DotLengthMs) return DfcwGapMessage;
  if (withRepeatCheck && settings::RepeatTimeExceeded(s)) return RepeatTimeMessage;
  return std::nullopt;
}

}  // namespace vorel::engine
