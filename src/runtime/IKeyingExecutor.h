#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/IRuntimeTimer.h"

namespace vorel::runtime {

// The keying thread's loop could not go on (a failed epoll_wait) or start:
// nothing runs there any more, and every call for it fails with this.
class KeyingStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a runtime's engine and outputs run: a keying thread of their own in
// the programs, the caller's thread in tests. Everything the engine does runs
// there, one piece after the other; what it tells reaches the showing thread
// (the one that made the runtime: the GUI's, vorel-cli's main) in order.
class IKeyingExecutor {
 public:
  virtual ~IKeyingExecutor() = default;
  // Runs work on the keying thread between its steps and returns once it has
  // run (at once when called from there). The keying thread never waits for
  // the showing thread, so this cannot deadlock; a loop that ended throws
  // KeyingStopped instead of leaving the caller waiting.
  virtual void Call(const std::function<void()>& work) = 0;
  // Runs work on the showing thread soon, after what was handed before.
  virtual void ToShowingThread(std::function<void()> work) = 0;
  // A timer whose handler runs on the keying thread.
  virtual std::unique_ptr<IRuntimeTimer> NewTimer() = 0;
  // What the keying thread runs with: "real-time priority (SCHED_FIFO 10)".
  virtual std::string SchedulingPolicy() const = 0;
  // onStopped runs on the showing thread, with the reason, should the
  // keying thread's loop end on a failure.
  virtual void WhenStopped(std::function<void(const std::string& reason)> onStopped) { static_cast<void>(onStopped); }
};

// The runtime on the caller's thread, on the factory's timers: tests drive it
// by hand and see each step's results as the call returns.
class CallerExecutor final : public IKeyingExecutor {
 public:
  explicit CallerExecutor(std::function<std::unique_ptr<IRuntimeTimer>()> newTimer)
      : FNewTimer(std::move(newTimer)) {}
  void Call(const std::function<void()>& work) override { work(); }
  void ToShowingThread(std::function<void()> work) override { work(); }
  std::unique_ptr<IRuntimeTimer> NewTimer() override { return FNewTimer(); }
  std::string SchedulingPolicy() const override { return "the caller's thread"; }

 private:
  std::function<std::unique_ptr<IRuntimeTimer>()> FNewTimer;
};

}  // namespace vorel::runtime
