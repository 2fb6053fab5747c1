#pragma once

// Where the digital beacon's transmissions fall: the periods of UTC, every
// n-th of them, and the share of them that is sent. Pure arithmetic on UTC
// instants in ms since 1970-01-01, so the live engine, a copy that runs
// ahead of it and the simulator come to the same starts.

#include <cstdint>
#include <optional>

#include "digital/DigitalMode.h"

namespace vorel::engine {

// PTT needs the boundary, 1 s before the first symbol; the second before it
// lets the sound card be told of the first symbol well ahead of its sample.
inline constexpr std::int64_t DigitalLeadMs = 2'000;

std::int64_t PeriodMs(digital::DigitalMode mode);

// Whether the share (percent of the periods sent, 1..100) sends the
// transmission that starts at startUtcMs: a hash of the period, so every
// copy of the engine decides the same, and about share % of the periods are sent.
bool ShareSends(std::int64_t startUtcMs, std::int32_t sharePercent);

// The first start (a boundary + 1 s) at least DigitalLeadMs after nowUtcMs
// that lies on the cycle of every n-th period through cycleUtcMs (a start of
// the same cycle, on any clock reading before a step); none: the first
// start a new cycle begins with. n = 1: the next period.
std::int64_t AlignedStartUtcMs(digital::DigitalMode mode, std::int32_t everyNth, std::int64_t nowUtcMs,
                               std::optional<std::int64_t> cycleUtcMs);

// The first start from candidateUtcMs on, in steps of every n-th period, that
// the share sends; skipped: how many it left to listen.
struct SentStart {
  std::int64_t UtcMs = 0;
  std::int32_t Skipped = 0;
};
SentStart SentStartFrom(digital::DigitalMode mode, std::int32_t everyNth, std::int64_t candidateUtcMs,
                        std::int32_t sharePercent);

}  // namespace vorel::engine
