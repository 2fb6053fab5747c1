#pragma once

#include <cstdint>
#include <ctime>

#include "hw/UniqueFd.h"

namespace vorel::hw {

// A Linux timerfd armed at absolute instants of its clock, in nanoseconds.
// On CLOCK_REALTIME it is armed with TFD_TIMER_CANCEL_ON_SET, so a step of
// the clock (settimeofday, an NTP step, a leap second) wakes it at once.
class TimerFd {
 public:
  explicit TimerFd(clockid_t clock);

  bool Valid() const { return static_cast<bool>(FFd); }
  int Fd() const { return FFd.Get(); }
  clockid_t Clock() const { return FClock; }
  std::int64_t NowNs() const;

  // Expires once at atNs (an instant passed expires at once); false when the kernel refused.
  [[nodiscard]] bool ArmAt(std::int64_t atNs) noexcept;
  void Disarm() noexcept;

  enum class Wake : std::uint8_t { Expired, ClockStepped, Nothing };
  // What made the descriptor readable; Nothing for a wake-up that was disarmed meanwhile.
  Wake Read() noexcept;

 private:
  clockid_t FClock;
  UniqueFd FFd;
};

}  // namespace vorel::hw
