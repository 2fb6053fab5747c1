#pragma once

#include <string>

#include "settings/KeyerSettings.h"

namespace vorel::service {

// The settings a text goes out with, in one line for the transmission log:
// "text 1, QRSS ratio 3, dot 3 s, 5 repeats every 10 min, start id 12 wpm".
// Mode words follow the element table: QRSS with its dash/dot ratio, DFCW
// with its character space (half, single, double, or N dots).
std::string SettingsSummary(const settings::KeyerSettings& s);

}  // namespace vorel::service
