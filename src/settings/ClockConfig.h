#pragma once

#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"

namespace vorel::settings {

// [clock] in vorel.ini: which time of day every time the program shows or
// waits for is told in.
//   time  local | utc   (default local, as files from before the choice expect)
inline constexpr const char* ClockSection = "clock";
inline constexpr const char* ClockTimeKey = "time";

// True for time=utc (in any case); anything else, or nothing, is local time.
bool ClockIsUtc(const SideConfig& config);
// Writes time=utc or time=local.
void SetClockUtc(SideConfig& config, bool utc);

// A start whose instant is a time of day (a start time, a synchronisation
// period, a digital beacon's period): only as good as the clock. A start now
// without one is not.
bool StartsOnTimeOfDay(const KeyerSettings& settings, bool startNow);

}  // namespace vorel::settings
