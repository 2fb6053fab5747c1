#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "hw/ClockHealth.h"
#include "hw/IClock.h"
#include "hw/IOutput.h"
#include "hw/ISleeper.h"
#include "hw/ISpeaker.h"
#include "runtime/IKeyingExecutor.h"
#include "runtime/IRuntimeTimer.h"
#include "settings/PortRef.h"
#include "settings/SideConfig.h"

namespace vorel::runtime {

// The tone output of a runtime: always a speaker (a silent one when the
// wanted output cannot be had), and why the wanted one is not used.
struct ToneSource {
  std::unique_ptr<hw::ISpeaker> Speaker;
  std::string Problem;
};

// Everything a transmitter runtime is built from. The composition root gives
// the machine's devices and clock; tests give recorders and a hand-driven clock.
class IRuntimeFactory {
 public:
  virtual ~IRuntimeFactory() = default;
  virtual hw::IClock& Clock() = 0;
  virtual hw::ISleeper& Sleeper() = 0;
  virtual hw::IClockHealth& ClockHealth() = 0;  // how far the time of day can be trusted
  // The unopened lines of a COM or LPT port or of the GPIO chip, as vorel.ini names them.
  virtual std::unique_ptr<hw::IOutput> NewPort(const settings::PortRef& port, const settings::SideConfig& config) = 0;
  // The other ways to the transmitter vorel.ini configures beside the port
  // (a rig's CAT PTT, the sound card), unopened; none when nothing is set.
  virtual std::vector<std::unique_ptr<hw::IOutput>> NewOutputs(const settings::SideConfig& config) = 0;
  // The tone output [sound] output= asks for; silent with a Problem when it cannot be had.
  virtual ToneSource NewTone(const settings::SideConfig& config) = 0;
  // A timer in the event loop of the thread that calls it.
  virtual std::unique_ptr<IRuntimeTimer> NewTimer() = 0;
  // The CLOCK_MONOTONIC instant at which Clock()'s tick counter reaches a
  // value, where the clock is the machine's; none for a clock of a test's.
  virtual std::function<std::int64_t(std::uint32_t tickMs)> MonotonicNsOfTick() { return {}; }
  // The steady clock (milliseconds) the key-down watchdog measures a stall
  // on, read from its own thread; none: std::chrono::steady_clock.
  virtual std::function<std::int64_t()> WatchdogClock() { return {}; }
  // What the watchdog does when its switch-off hangs too; none: the program ends.
  virtual std::function<void(std::string_view message)> WatchdogGiveUp() { return {}; }
  // Where the runtime's engine runs: the caller's thread on NewTimer's timers
  // unless a factory gives a keying thread of its own.
  virtual std::unique_ptr<IKeyingExecutor> NewExecutor() {
    return std::make_unique<CallerExecutor>([this] { return NewTimer(); });
  }
};

}  // namespace vorel::runtime
