#include "settings/Cycle.h"

#include <algorithm>
#include <limits>

namespace vorel::settings {

namespace {

// Fixed allowances added to the computed durations.
constexpr std::int64_t TextAllowanceSeconds = 5;
constexpr std::int64_t IdAllowanceSeconds = 3;

std::int64_t IdSeconds(const IdMessage& id, const core::TimingMode& mode) {
  if (!id.Enabled) return 0;
  return core::TextDuration(id.Text.View(), 0, 0, id.Wpm, mode) + IdAllowanceSeconds;
}

}  // namespace

std::int32_t CycleSeconds(const KeyerSettings& s) {
  const core::TimingMode mode = s.Timing();
  // Summed in 64 bits: each part may already be saturated at the 32-bit limit.
  const std::int64_t total =
      core::TextDuration(s.SelectedTextRef().View(), s.DotLengthMs, s.KeyGapMs, 0, mode) +
      TextAllowanceSeconds + IdSeconds(s.StartId, mode) + IdSeconds(s.StopId, mode);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

bool RepeatTimeExceeded(const KeyerSettings& s) {
  // RepeatCount 0 (endless) counts like any count above 1.
  if (s.RepeatInterval == 0 || s.RepeatCount == 1) return false;
  return CycleSeconds(s) >= s.RepeatInterval * 60;
}

}  // namespace vorel::settings
