#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "hw/UniqueFd.h"
#include "runtime/IKeyingExecutor.h"

namespace vorel::runtime {

// The keying thread of the programs: one thread that waits on its timers
// (timerfds at absolute instants: the ticks on CLOCK_REALTIME, deadlines on
// CLOCK_MONOTONIC) and on the commands handed to it, and runs each in turn.
// It asks for real-time priority (SCHED_FIFO, RealTimePriority) and keeps the
// normal policy when the system refuses. What it hands to the showing thread
// goes through that thread's Qt event loop, so nothing it does waits for a
// window. Made and destroyed on the showing thread, which runs a Qt event loop.
class KeyingThread final : public IKeyingExecutor {
 public:
  static constexpr int RealTimePriority = 10;

  // monotonicNsOfTick: the CLOCK_MONOTONIC instant at which the clock's
  // TickMs() reaches a value (hw::SystemClock::MonotonicNsOfTick).
  explicit KeyingThread(std::function<std::int64_t(std::uint32_t)> monotonicNsOfTick);
  // The same thread and queue on timers of a test's own (fired through Call).
  explicit KeyingThread(std::function<std::unique_ptr<IRuntimeTimer>()> newTimer);
  KeyingThread(const KeyingThread&) = delete;
  KeyingThread& operator=(const KeyingThread&) = delete;
  ~KeyingThread() override;  // runs what was handed to it, then ends the thread

  // Throws KeyingStopped once the loop has ended on a failure.
  void Call(const std::function<void()>& work) override;
  void ToShowingThread(std::function<void()> work) override;
  std::unique_ptr<IRuntimeTimer> NewTimer() override;
  std::string SchedulingPolicy() const override { return FPolicy; }
  void WhenStopped(std::function<void(const std::string& reason)> onStopped) override;
  bool OnKeyingThread() const { return std::this_thread::get_id() == FThread.get_id(); }

  // A descriptor the loop waits on, with what runs when it is readable; the
  // watch is registered and removed on the keying thread.
  struct Watch {
    int Fd = -1;
    std::function<void()> Readable;
  };
  void Add(Watch& watch);
  void Remove(Watch& watch) noexcept;
  // For tests: the loop's next wait fails with error, as a broken one would.
  void BreakNextWait(int error);

 private:
  struct Job {
    const std::function<void()>* Work;
    bool Done = false;
    std::exception_ptr Failure;
  };
  void Start();
  void Loop();
  void RunJobs();
  void WakeLoop() noexcept;
  // The loop cannot go on: every job waiting and every later Call fails with reason.
  void Break(const std::string& reason);

  std::function<std::int64_t(std::uint32_t)> FMonotonicNsOfTick;
  std::function<std::unique_ptr<IRuntimeTimer>()> FNewTimer;
  hw::UniqueFd FEpoll;
  hw::UniqueFd FWake;  // an eventfd: a job is waiting
  Watch FWakeWatch;
  std::mutex FMutex;
  std::condition_variable FDone;
  std::deque<Job*> FJobs;
  bool FStop = false;
  std::string FBroken;  // under FMutex: why the loop ended; empty while it runs
  std::atomic<int> FWaitFailure{0};
  std::function<void(const std::string&)> FOnStopped;  // under FMutex
  std::string FPolicy;
  std::unique_ptr<QObject> FShowing;  // lives on the showing thread; receives what goes there
  std::thread FThread;
};

// What a thread gets when it asks for SCHED_FIFO at priority: "real-time
// priority (SCHED_FIFO 10)" or "normal priority (SCHED_OTHER): ..." with the
// reason. Asked of the calling thread, which keeps whatever it got.
std::string AskForRealTimePriority(int priority);

// The same answer from a thread started for the question and ended after it
// (vorel-cli probe), so the caller keeps its own policy.
std::string ProbeRealTimePriority();

}  // namespace vorel::runtime
