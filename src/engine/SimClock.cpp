#include "engine/SimClock.h"

#include "engine/TimeOps.h"

namespace vorel::engine {

SimClock::SimClock(std::int32_t startMs) : FStartMs(AddMs(startMs, 0)) {}

std::int32_t SimClock::NowMs() { return TimeOfDayMs(); }

std::uint32_t SimClock::TickMs() { return static_cast<std::uint32_t>(FElapsedMs); }

void SimClock::Advance(std::int64_t ms) {
  if (ms > 0) FElapsedMs += ms;
}

std::int32_t SimClock::TimeOfDayMs() const { return AddMs(FStartMs, FElapsedMs); }

}  // namespace vorel::engine
