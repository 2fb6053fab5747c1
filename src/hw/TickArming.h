#pragma once

#include <cstdint>

#include "core/Ticks.h"

namespace vorel::hw {

inline constexpr std::int64_t NsPerMs = 1'000'000;
inline constexpr std::int64_t TickIntervalNs = core::TickIntervalMs * NsPerMs;
inline constexpr std::int64_t TickGuardNs = core::TickGuardMs * NsPerMs;

// The instant of the first tick strictly after nowNs: the next 100 ms mark
// plus the guard, in the same count of nanoseconds as nowNs. Midnight is a
// mark, and the marks of CLOCK_REALTIME are those of the local time of day
// (every zone's offset is whole minutes), so a timer armed there at this
// absolute instant ticks with the clock on the wall.
std::int64_t NextTickNs(std::int64_t nowNs);

// The CLOCK_MONOTONIC instant at which a tick counter of whole ms, read as
// (monotonic + phaseNs) / 1 ms and wrapping at 2^32, reaches tickMs; nowNs is
// a monotonic reading near it. A deadline already passed (by up to 2^31 ms)
// gives an instant in the past.
std::int64_t MonotonicNsOfTick(std::int64_t nowNs, std::int64_t phaseNs, std::uint32_t tickMs);

}  // namespace vorel::hw
