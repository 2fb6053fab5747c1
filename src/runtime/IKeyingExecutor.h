#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/IRuntimeTimer.h"

namespace vorel::runtime {

// Where a runtime's engine and outputs run: a keying thread of their own in
// the programs, the caller's thread in tests. Everything the engine does runs
// there, one piece after the other; what it tells reaches the showing thread
// (the one that made the runtime: the GUI's, vorel-cli's main) in order.
class IKeyingExecutor {
 public:
  virtual ~IKeyingExecutor() = default;
  // Runs work on the keying thread between its steps and returns once it has
  // run (at once when called from there). The keying thread never waits for
  // the showing thread, so this cannot deadlock.
  virtual void Call(const std::function<void()>& work) = 0;
  // Runs work on the showing thread soon, after what was handed before.
  virtual void ToShowingThread(std::function<void()> work) = 0;
  // A timer whose handler runs on the keying thread.
  virtual std::unique_ptr<IRuntimeTimer> NewTimer() = 0;
  // What the keying thread runs with: "real-time priority (SCHED_FIFO 10)".
  virtual std::string SchedulingPolicy() const = 0;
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
