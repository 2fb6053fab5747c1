/*
 * Wraps a timerfd whose instants are read, armed and reported on the one clock given at
 * construction. ArmAt takes an absolute time on the scale of NowNs, and Read then tells why the
 * descriptor woke.
 */
#include "hw/TimerFd.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

namespace vorel::hw {

TimerFd::TimerFd(clockid_t clock) : FClock(clock), FFd(::timerfd_create(clock, TFD_NONBLOCK | TFD_CLOEXEC)) {}

std::int64_t TimerFd::NowNs() const {
  timespec now{};
  ::clock_gettime(FClock, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

bool TimerFd::ArmAt(std::int64_t atNs) noexcept {
  // A zero it_value disarms: an instant at or before the epoch becomes its first nanosecond.
  if (atNs <= 0) atNs = 1;
  itimerspec at{};
  // The kernel wants nanoseconds below one second: 1'500'000'000 splits into 1 s and 500'000'000
  // ns.
  at.it_value.tv_sec = static_cast<time_t>(atNs / 1'000'000'000);
  at.it_value.tv_nsec = static_cast<long>(atNs % 1'000'000'000);
  int flags = TFD_TIMER_ABSTIME;
  if (FClock == CLOCK_REALTIME) flags |= TFD_TIMER_CANCEL_ON_SET;
  return ::timerfd_settime(FFd.Get(), flags, &at, nullptr) == 0;
}

void TimerFd::Disarm() noexcept {
  const itimerspec off{};
  ::timerfd_settime(FFd.Get(), 0, &off, nullptr);
}

TimerFd::Wake TimerFd::Read() noexcept {
  std::uint64_t expirations = 0;
  // The descriptor is non-blocking, so with no expiry due the read fails instead of waiting.
  if (::read(FFd.Get(), &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations)) {
    return Wake::Expired;
  }
  return errno == ECANCELED ? Wake::ClockStepped : Wake::Nothing;
}

}  // namespace vorel::hw
