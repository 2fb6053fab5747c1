#include "hw/lines/PpdevDevice.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace vorel::hw::lines {

namespace {

// How long a claim may wait for another driver or program to let go of the
// port: briefly when the user opens it, a mere moment for a single switch.
constexpr long BriefClaimNs = 100'000'000;
constexpr long NoClaimWaitNs = 1'000'000;

void IgnoreWake(int) {}

// PPCLAIM sleeps for as long as another driver or program holds the port. A
// timer signal aimed at this thread interrupts that sleep, so a busy port is
// reported instead of hanging the window. The timer repeats until it is deleted,
// so a signal that lands just before the call cannot leave the sleep unbounded.
int ClaimWithin(int fd, long waitNs) {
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
  period.it_value.tv_nsec = waitNs;
  period.it_interval.tv_nsec = waitNs;
  if (::timer_settime(timer, 0, &period, nullptr) != 0) {
    const int error = errno;
    ::timer_delete(timer);
    return error;
  }
  const int rc = ::ioctl(fd, PPCLAIM);
  const int error = rc == 0 ? 0 : errno;
  ::timer_delete(timer);
  return error;
}

}  // namespace

PpdevDevice::~PpdevDevice() {
  Close();
}

OpenResult PpdevDevice::Open(const std::string& path, ClaimWait wait) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd) return ResultFromErrno(errno);
  const long waitNs = wait == ClaimWait::Brief ? BriefClaimNs : NoClaimWaitNs;
  if (const int error = ClaimWithin(fd.Get(), waitNs); error != 0) return ResultFromErrno(error);
  FFd = std::move(fd);
  return {};
}

int PpdevDevice::Register(unsigned long request, unsigned char& byte) noexcept {
  if (!FFd) return EBADF;
  return ::ioctl(FFd.Get(), request, &byte) == 0 ? 0 : errno;
}

int PpdevDevice::ReadData(std::uint8_t& value) noexcept { return Register(PPRDATA, value); }

int PpdevDevice::WriteData(std::uint8_t value) noexcept { return Register(PPWDATA, value); }

int PpdevDevice::ReadControl(std::uint8_t& value) noexcept { return Register(PPRCONTROL, value); }

int PpdevDevice::WriteControl(std::uint8_t value) noexcept { return Register(PPWCONTROL, value); }

bool PpdevDevice::Close() noexcept {
  if (!FFd) return false;
  // Released even when the release fails: the close gives the port back anyway.
  const bool released = ::ioctl(FFd.Get(), PPRELEASE) == 0;
  return FFd.Reset() && released;
}

}  // namespace vorel::hw::lines
