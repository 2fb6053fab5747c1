#include "hw/TickArming.h"

namespace vorel::hw {

namespace {
// Floor division for negative counts too (a clock read before its epoch).
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

std::int64_t NextTickNs(std::int64_t nowNs) {
  return (FloorDiv(nowNs - TickGuardNs, TickIntervalNs) + 1) * TickIntervalNs + TickGuardNs;
}

std::int64_t MonotonicNsOfTick(std::int64_t nowNs, std::int64_t phaseNs, std::uint32_t tickMs) {
  const std::int64_t nowFullMs = FloorDiv(nowNs + phaseNs, NsPerMs);
  // The counter as it reads now, and how far ahead (or back) the deadline lies on it.
  const auto nowTick = static_cast<std::uint32_t>(static_cast<std::uint64_t>(nowFullMs));
  const auto ahead = static_cast<std::int32_t>(tickMs - nowTick);
  return (nowFullMs + ahead) * NsPerMs - phaseNs;
}

}  // namespace vorel::hw
