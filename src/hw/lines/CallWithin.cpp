#include "hw/lines/CallWithin.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>

namespace vorel::hw::lines {

namespace {

void IgnoreWake(int) {}

// The handler is the process's, so calls on several threads share one
// installation: the first installs it, the last puts the old one back.
std::mutex HandlerMutex;
int HandlerUsers = 0;
struct sigaction SavedHandler {};

class WakeHandler {
 public:
  explicit WakeHandler(int signal) : FSignal(signal) {
    const std::lock_guard<std::mutex> lock(HandlerMutex);
    if (HandlerUsers == 0) {
      struct sigaction action {};
      action.sa_handler = IgnoreWake;  // no SA_RESTART: the call must come back with EINTR
      sigemptyset(&action.sa_mask);
      if (::sigaction(FSignal, &action, &SavedHandler) != 0) {
        FError = errno;
        return;
      }
    }
    ++HandlerUsers;
  }
  WakeHandler(const WakeHandler&) = delete;
  WakeHandler& operator=(const WakeHandler&) = delete;
  ~WakeHandler() {
    if (FError != 0) return;
    const std::lock_guard<std::mutex> lock(HandlerMutex);
    // Put back only after the timer is gone, so no wake signal can meet the old handler.
    if (--HandlerUsers == 0) static_cast<void>(::sigaction(FSignal, &SavedHandler, nullptr));
  }
  int Error() const { return FError; }

 private:
  int FSignal;
  int FError = 0;
};

// The wake signal let through on this thread only, for as long as the call runs.
class Unblocked {
 public:
  explicit Unblocked(int signal) {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, signal);
    FError = ::pthread_sigmask(SIG_UNBLOCK, &wake, &FPrevious);
  }
  Unblocked(const Unblocked&) = delete;
  Unblocked& operator=(const Unblocked&) = delete;
  ~Unblocked() {
    if (FError == 0) static_cast<void>(::pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr));
  }
  int Error() const { return FError; }

 private:
  sigset_t FPrevious{};
  int FError = 0;
};

// A timer that sends the wake signal to this thread every `period` until it
// is deleted: repeating, so a signal that lands just before the call starts
// cannot leave its sleep unbounded.
class WakeTimer {
 public:
  WakeTimer(int signal, std::chrono::nanoseconds period) {
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::timer_create(CLOCK_MONOTONIC, &event, &FTimer) != 0) {
      FError = errno;
      return;
    }
    FCreated = true;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(period);
    struct itimerspec times {};
    times.it_value.tv_sec = static_cast<time_t>(seconds.count());
    times.it_value.tv_nsec = static_cast<long>((period - seconds).count());
    if (times.it_value.tv_sec == 0 && times.it_value.tv_nsec == 0) times.it_value.tv_nsec = 1;
    times.it_interval = times.it_value;
    if (::timer_settime(FTimer, 0, &times, nullptr) != 0) FError = errno;
  }
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;
  // A signal already sent reaches the no-op handler on the way back from this
  // call, as the signal is still let through here.
  ~WakeTimer() {
    if (FCreated) static_cast<void>(::timer_delete(FTimer));
  }
  int Error() const { return FError; }

 private:
  timer_t FTimer{};
  bool FCreated = false;
  int FError = 0;
};

}  // namespace

int CallWithin(std::chrono::nanoseconds bound, const std::function<int()>& call) noexcept {
  const int wake = SIGRTMIN;
  // Declared in this order so they end in the reverse one: timer, mask, handler.
  const WakeHandler handler(wake);
  if (handler.Error() != 0) return handler.Error();
  const Unblocked unblocked(wake);
  if (unblocked.Error() != 0) return unblocked.Error();
  const WakeTimer timer(wake, bound);
  if (timer.Error() != 0) return timer.Error();
  return call();
}

}  // namespace vorel::hw::lines
