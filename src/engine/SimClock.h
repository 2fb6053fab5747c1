#pragma once

#include <cstdint>

#include "hw/IClock.h"

namespace vorel::engine {

// A simulated clock: time of day from a start instant, wrapping at midnight;
// it moves only when told to.
class SimClock final : public hw::IClock {
 public:
  explicit SimClock(std::int32_t startMs);

  std::int32_t NowMs() override;    // time of day, 0 .. 86,399,999
  std::uint32_t TickMs() override;  // ms since the start

  void Advance(std::int64_t ms);  // ms >= 0
  std::int64_t ElapsedMs() const { return FElapsedMs; }
  std::int32_t TimeOfDayMs() const;

 private:
  std::int32_t FStartMs;
  std::int64_t FElapsedMs = 0;
};

}  // namespace vorel::engine
