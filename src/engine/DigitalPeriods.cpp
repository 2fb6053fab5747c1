#include "engine/DigitalPeriods.h"

namespace vorel::engine {

namespace {

constexpr std::int64_t StartDelayMs = digital::StartDelayNs / 1'000'000;
// A share of 1 % sends one period in a hundred: a run of this many unsent
// ones has a chance far below once in the life of the universe, and bounds the search.
constexpr std::int32_t MaxPeriodsSkipped = 100'000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

std::int64_t Mod(std::int64_t a, std::int64_t b) { return a - FloorDiv(a, b) * b; }

// splitmix64's finaliser: every bit of the period's number stirs every bit of the result.
std::uint64_t Mix(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

std::int64_t PeriodMs(digital::DigitalMode mode) { return std::int64_t{digital::PeriodSeconds(mode)} * 1000; }

bool ShareSends(std::int64_t startUtcMs, std::int32_t sharePercent) {
  if (sharePercent >= 100) return true;
  if (sharePercent <= 0) return false;
  const auto boundarySeconds = static_cast<std::uint64_t>(FloorDiv(startUtcMs - StartDelayMs, 1000));
  return Mix(boundarySeconds) % 100 < static_cast<std::uint64_t>(sharePercent);
}

std::int64_t AlignedStartUtcMs(digital::DigitalMode mode, std::int32_t everyNth, std::int64_t nowUtcMs,
                               std::optional<std::int64_t> cycleUtcMs) {
  const std::int64_t period = PeriodMs(mode);
  const std::int64_t n = everyNth < 1 ? 1 : everyNth;
  const std::int64_t earliest =
      digital::NextStartNs(mode, nowUtcMs * 1'000'000, DigitalLeadMs * 1'000'000) / 1'000'000;
  // Periods counted by their boundaries; the cycle's start rounded to its
  // nearest boundary, as a step may have moved it off one.
  if (!cycleUtcMs) return earliest;
  const std::int64_t index = FloorDiv(earliest - StartDelayMs, period);
  const std::int64_t cycleIndex = FloorDiv(*cycleUtcMs - StartDelayMs + period / 2, period);
  return earliest + Mod(cycleIndex - index, n) * period;
}

SentStart SentStartFrom(digital::DigitalMode mode, std::int32_t everyNth, std::int64_t candidateUtcMs,
                        std::int32_t sharePercent) {
  const std::int64_t step = PeriodMs(mode) * (everyNth < 1 ? 1 : everyNth);
  SentStart start{candidateUtcMs, 0};
  while (!ShareSends(start.UtcMs, sharePercent) && start.Skipped < MaxPeriodsSkipped) {
    start.UtcMs += step;
    ++start.Skipped;
  }
  return start;
}

}  // namespace vorel::engine
