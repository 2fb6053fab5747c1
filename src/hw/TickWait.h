#pragma once

#include <cstdint>

#include "hw/IClock.h"
#include "hw/ISleeper.h"

namespace vorel::hw {

// Returns once ms milliseconds have passed on clock.TickMs(), sleeping in between.
void WaitTicks(IClock& clock, ISleeper& sleeper, std::uint32_t ms);

}  // namespace vorel::hw
