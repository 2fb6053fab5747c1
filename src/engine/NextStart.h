#pragma once

#include <cstdint>
#include <optional>

#include "engine/TransmissionState.h"
#include "settings/KeyerSettings.h"

namespace vorel::engine {

// The start the engine waits for (a start time, a synchronisation instant, a
// repeat), or while a transmission runs the start of the repeat after it;
// nothing when no further transmission is planned. Times of day in ms.
std::optional<std::int32_t> NextStartMs(const TransmissionState& state,
                                        const settings::KeyerSettings& s, bool qsoMode);

}  // namespace vorel::engine
