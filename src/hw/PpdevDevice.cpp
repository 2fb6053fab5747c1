#include "hw/PpdevDevice.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace vorel::hw {

namespace {

// How long a claim may wait for another driver or program to let go of the port.
constexpr long ClaimWaitNs = 100'000'000;

void IgnoreWake(int) {}

// PPCLAIM sleeps for as long as another driver or program holds the port. A
// timer signal aimed at this thread interrupts that sleep, so a busy port is
// reported instead of hanging the window. The timer repeats until it is deleted,
// so a signal that lands just before the call cannot leave the sleep unbounded.
int ClaimWithin(int fd) {
  const int wake = SIGRTMIN;
  struct sigaction current {};
  ::sigaction(wake, nullptr, &current);
  if (current.sa_handler == SIG_DFL) {
    struct sigaction action {};
    action.sa_handler = IgnoreWake;  // no SA_RESTART: the claim must come back with EINTR
    sigemptyset(&action.sa_mask);
    ::sigaction(wake, &action, nullptr);
  }

  struct sigevent event {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = wake;
  event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
  timer_t timer{};
  if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return errno;
  struct itimerspec period {};
  period.it_value.tv_nsec = ClaimWaitNs;
  period.it_interval.tv_nsec = ClaimWaitNs;
  ::timer_settime(timer, 0, &period, nullptr);
  const int rc = ::ioctl(fd, PPCLAIM);
  const int error = rc == 0 ? 0 : errno;
  ::timer_delete(timer);
  return error;
}

}  // namespace

PpdevDevice::~PpdevDevice() {
  Close();
}

OpenResult PpdevDevice::Open(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd) return ResultFromErrno(errno);
  if (const int error = ClaimWithin(fd.Get()); error != 0) return ResultFromErrno(error);
  FFd = std::move(fd);
  return {};
}

std::optional<std::uint8_t> PpdevDevice::ReadData() noexcept {
  unsigned char value = 0;
  if (!FFd || ::ioctl(FFd.Get(), PPRDATA, &value) != 0) return std::nullopt;
  return value;
}

void PpdevDevice::WriteData(std::uint8_t value) noexcept {
  unsigned char byte = value;
  if (FFd) ::ioctl(FFd.Get(), PPWDATA, &byte);
}

std::optional<std::uint8_t> PpdevDevice::ReadControl() noexcept {
  unsigned char value = 0;
  if (!FFd || ::ioctl(FFd.Get(), PPRCONTROL, &value) != 0) return std::nullopt;
  return value;
}

void PpdevDevice::WriteControl(std::uint8_t value) noexcept {
  unsigned char byte = value;
  if (FFd) ::ioctl(FFd.Get(), PPWCONTROL, &byte);
}

bool PpdevDevice::Close() noexcept {
  if (!FFd) return false;
  ::ioctl(FFd.Get(), PPRELEASE);
  return FFd.Reset();
}

}  // namespace vorel::hw
