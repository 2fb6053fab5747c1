#include "hw/TickWait.h"


namespace vorel::hw {

void WaitTicks(IClock& clock, ISleeper& sleeper, std::uint32_t ms) {
  const std::uint32_t start = clock.TickMs();
  // Unsigned difference, so a wrap of the tick counter costs nothing.
  const auto left = [&] {
    const std::uint32_t elapsed = clock.TickMs() - start;
    return elapsed >= ms ? 0u : ms - elapsed;
  };
  for (std::uint32_t rest = left(); rest > 0; rest = left()) sleeper.SleepMs(rest);
}

}  // namespace vorel::hw
