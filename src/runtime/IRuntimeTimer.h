#pragma once

#include <cstdint>
#include <functional>

namespace vorel::runtime {

// A timer the runtime runs on: the real one lives in an event loop, a test's
// fires by hand.
class IRuntimeTimer {
 public:
  virtual ~IRuntimeTimer() = default;
  virtual void SetHandler(std::function<void()> handler) = 0;
  // Fires just after every 100 ms mark of the clock's time of day, until Stop.
  virtual void StartTicks() = 0;
  // Fires once, when the clock's tick counter (TickMs) reaches tickMs.
  virtual void StartOnce(std::uint32_t tickMs) = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
};

}  // namespace vorel::runtime
