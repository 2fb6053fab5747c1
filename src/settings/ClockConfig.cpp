/*
 * Reads and writes whether times are told in UTC, and tells which starts depend on the time of
 * day.
 */
#include "settings/ClockConfig.h"

#include <algorithm>
#include <cctype>

namespace vorel::settings {

bool ClockIsUtc(const SideConfig& config) {
  std::string value = config.Value(ClockSection, ClockTimeKey);
  std::ranges::transform(value, value.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return value == "utc";
}

bool StartsOnTimeOfDay(const KeyerSettings& settings, bool startNow) {
  // A SyncPeriod outside its table gives 0 minutes, so it counts as no synchronisation.
  return !startNow || SyncPeriodMinutes(settings.SyncPeriod) > 0 || settings.DigitalChosen();
}

void SetClockUtc(SideConfig& config, bool utc) { config.SetValue(ClockSection, ClockTimeKey, utc ? "utc" : "local"); }

}  // namespace vorel::settings
