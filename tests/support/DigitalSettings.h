/*
 * Builds keyer settings from their defaults, overriding only the repeat count, the interval and
 * the digital part, so a test names just the mode and whatever it varies.
 */
#pragma once

// The digital beacon "G4ABC IO91 37" as the tests choose it.

#include <cstdint>

#include "digital/DigitalMode.h"
#include "settings/KeyerSettings.h"

namespace vorel::testing_support {

inline settings::KeyerSettings DigitalSettings(digital::DigitalMode mode, std::uint8_t repeatCount = 1,
                                               std::uint8_t intervalMinutes = 0, std::int32_t share = 100) {
  settings::KeyerSettings s;
  s.RepeatCount = repeatCount;
  s.RepeatInterval = intervalMinutes;
  // Only mode and share follow the arguments; a test needing another call, grid or power must
  // change the returned settings.
  settings::DigitalConfig d;
  d.Chosen = true;
  d.Mode = mode;
  d.Call = "G4ABC";
  d.Grid = "IO91";
  d.Dbm = 37;
  d.SharePercent = share;
  s.Digital = d;
  return s;
}

}  // namespace vorel::testing_support
