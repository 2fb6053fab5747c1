#pragma once

#include <cstdint>

#include "settings/KeyerSettings.h"

namespace vorel::settings {

// Time budget in seconds of one transmission with its enabled identifications.
std::int32_t CycleSeconds(const KeyerSettings& s);
// Repeating is on and one cycle does not fit in the repeat time.
bool RepeatTimeExceeded(const KeyerSettings& s);

}  // namespace vorel::settings
