#pragma once

#include <cstdint>
#include <functional>

#include "hw/IClock.h"
#include "hw/ISleeper.h"

namespace vorel::hw {

// How often a wait that lets the GUI work calls its pump.
inline constexpr std::uint32_t PumpSliceMs = 10;

// Returns once ms milliseconds have passed on clock.TickMs(), sleeping in
// between. With a pump, calls it at least every PumpSliceMs, so a GUI keeps
// handling its messages meanwhile.
void WaitTicks(IClock& clock, ISleeper& sleeper, std::uint32_t ms, const std::function<void()>& pump);

}  // namespace vorel::hw
