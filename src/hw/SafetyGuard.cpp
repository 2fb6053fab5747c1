#include "hw/SafetyGuard.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <ctime>
#include <atomic>
#include <cerrno>

namespace vorel::hw {

namespace {

constexpr std::array EndingSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array StoppingSignals = {SIGTSTP, SIGTTIN, SIGTTOU};

bool Stops(int signal) { return std::find(StoppingSignals.begin(), StoppingSignals.end(), signal) != StoppingSignals.end(); }

std::int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

// The one thing a signal handler may reach: the write end of the guard's pipe.
// A handler cannot be handed state, so this is the process's only such variable.
std::atomic<int> SignalPipe{-1};

extern "C" void WriteSignalToPipe(int signal) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(SignalPipe.load(), &byte, 1);
  errno = savedErrno;
}

}  // namespace

SafetyGuard::SafetyGuard(OutputSet& outputs) : FOutputs(outputs) {}

SafetyGuard::~SafetyGuard() {
  static_cast<void>(SwitchOff());
  StopWatching();
}

LineResult SafetyGuard::SwitchOff() noexcept { return FOutputs.SwitchOffNow(); }

bool SafetyGuard::WatchSignals(std::function<void(int)> onSignal, std::function<void()> onReload,
                               std::function<void(int, std::int64_t)> onContinued) {
  if (FNotifier) {
    // The signals are caught as the first call said: only the handler changes.
    FOnSignal = std::move(onSignal);
    return true;
  }
  if (QCoreApplication::instance() == nullptr) return false;  // the notifier needs an event loop
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) return false;
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
  int expected = -1;
  if (!SignalPipe.compare_exchange_strong(expected, writeEnd.Get())) return false;

  FReadEnd = std::move(readEnd);
  FWriteEnd = std::move(writeEnd);
  FOnSignal = std::move(onSignal);
  FOnReload = std::move(onReload);
  FOnContinued = std::move(onContinued);
  FNotifier = std::make_unique<QSocketNotifier>(FReadEnd.Get(), QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { SignalArrived(); });

  struct sigaction action {};
  action.sa_handler = WriteSignalToPipe;
  sigemptyset(&action.sa_mask);
  // Back to the default after one delivery: a second Ctrl-C ends a program that no longer answers.
  action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
  struct sigaction again = action;
  // A reload or a stop may come any number of times: those stay caught.
  again.sa_flags = SA_RESTART;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const auto take = [this](int signal, const struct sigaction& how) {
    struct sigaction previous {};
    if (::sigaction(signal, &how, &previous) != 0) return false;
    FPrevious.emplace_back(signal, previous);
    return true;
  };
  bool caught = take(SIGPIPE, ignore);
  for (const int signal : EndingSignals) caught = caught && take(signal, signal == SIGHUP && FOnReload ? again : action);
  for (const int signal : StoppingSignals) caught = caught && take(signal, again);
  if (!caught) StopWatching();
  return caught;
}

void SafetyGuard::SignalArrived() {
  unsigned char signal = 0;
  while (::read(FReadEnd.Get(), &signal, 1) == 1) {
    if (signal == SIGHUP && FOnReload) {
      FOnReload();
      continue;
    }
    // Whatever the outcome, the signal is handed on: the program is ending,
    // or stopping with every line off.
    static_cast<void>(FOutputs.HoldOff());
    if (Stops(signal)) StopHere(signal);
    else if (FOnSignal) FOnSignal(signal);
  }
}

// The stop the signal asked for, now that everything is off: its default
// action, taken by raising it again with our handler set aside meanwhile.
void SafetyGuard::StopHere(int signal) {
  struct sigaction ours {};
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  const std::int64_t stoppedAt = MonotonicMs();
  if (::sigaction(signal, &fallback, &ours) == 0) {
    // Returns once SIGCONT has the process going again (at once for an
    // orphaned process group, which the kernel does not stop).
    ::raise(signal);
    ::sigaction(signal, &ours, nullptr);
  }
  if (FOnContinued) FOnContinued(signal, MonotonicMs() - stoppedAt);
}

void SafetyGuard::StopWatching() noexcept {
  for (const auto& [signal, previous] : FPrevious) ::sigaction(signal, &previous, nullptr);
  FPrevious.clear();
  FNotifier.reset();
  if (FWriteEnd) {
    int mine = FWriteEnd.Get();
    SignalPipe.compare_exchange_strong(mine, -1);
  }
  FWriteEnd.Reset();
  FReadEnd.Reset();
}

}  // namespace vorel::hw
