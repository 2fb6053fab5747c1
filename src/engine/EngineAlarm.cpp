// The alarm: three chimes a set time before the computed end of the text.

#include <algorithm>

#include "engine/KeyingEngine.h"
#include "engine/TimeOps.h"

namespace vorel::engine {

namespace {
constexpr std::int32_t AlarmArmed = 0;
constexpr std::int32_t AlarmSounding = 30;  // ticks; chimes at 30, 20 and 10
}  // namespace

void KeyingEngine::FixAlarmTime() {
  if (FState.AlarmCountdown != AlarmArmed) return;
  // Measured from the first element's boundary: waits before the text do not count.
  const std::int64_t offsetMs =
      std::max<std::int64_t>(0, (std::int64_t{FState.TextSeconds} - FSettings.AlarmSeconds) * 1000);
  FState.AlarmTime = AddMs(FState.NextSwitchTime, offsetMs);
}

void KeyingEngine::AlarmStep() {
  if (FState.AlarmCountdown == AlarmArmed && TimeReached(FState.AlarmTime, Now())) {
    FState.AlarmCountdown = AlarmSounding;
    return;
  }
  if (FState.AlarmCountdown > 1) {
    if (FState.AlarmCountdown % 10 == 0) CheckTone(FSpeaker.SpeakerChime());
    --FState.AlarmCountdown;
  }
}

}  // namespace vorel::engine
