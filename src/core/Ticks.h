#pragma once

#include <cstdint>

namespace vorel::core {

// The keyer's tick: the engine steps every 100 ms, just after each 100 ms
// mark of the clock, so a tick never reads the clock before its mark.
inline constexpr std::int32_t TickIntervalMs = 100;
inline constexpr std::int32_t TickGuardMs = 2;

}  // namespace vorel::core
