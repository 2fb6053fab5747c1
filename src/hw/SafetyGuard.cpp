#include "hw/SafetyGuard.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>

namespace vorel::hw {

namespace {

constexpr std::array WatchedSignals = {SIGINT, SIGTERM, SIGHUP};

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

SafetyGuard::SafetyGuard(IKeyLines& lines) : FLines(lines) {}

SafetyGuard::~SafetyGuard() {
  static_cast<void>(SwitchOff());
  StopWatching();
}

LineResult SafetyGuard::SwitchOff() noexcept { return FLines.SwitchOffAll(); }

bool SafetyGuard::WatchSignals(std::function<void(int)> onSignal, std::function<void()> onReload) {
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
  FNotifier = std::make_unique<QSocketNotifier>(FReadEnd.Get(), QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { SignalArrived(); });

  struct sigaction action {};
  action.sa_handler = WriteSignalToPipe;
  sigemptyset(&action.sa_mask);
  // Back to the default after one delivery: a second Ctrl-C ends a program that no longer answers.
  action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
  struct sigaction reload = action;
  // A reload may come any number of times: SIGHUP stays caught.
  reload.sa_flags = SA_RESTART;
  for (const int signal : WatchedSignals) {
    struct sigaction previous {};
    const bool reloads = signal == SIGHUP && FOnReload;
    if (::sigaction(signal, reloads ? &reload : &action, &previous) != 0) {
      StopWatching();
      return false;
    }
    FPrevious.emplace_back(signal, previous);
  }
  return true;
}

void SafetyGuard::SignalArrived() {
  unsigned char signal = 0;
  while (::read(FReadEnd.Get(), &signal, 1) == 1) {
    if (signal == SIGHUP && FOnReload) {
      FOnReload();
      continue;
    }
    // Whatever the outcome, the signal is handed on: the program is ending.
    static_cast<void>(SwitchOff());
    if (FOnSignal) FOnSignal(signal);
  }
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
