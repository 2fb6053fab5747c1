#pragma once

#include <cstdint>
#include <functional>

#include "hw/TimerFd.h"
#include "runtime/IRuntimeTimer.h"
#include "runtime/KeyingThread.h"

namespace vorel::runtime {

// A runtime timer on the keying thread's loop: ticks from a CLOCK_REALTIME
// timerfd armed at each next mark + guard, a deadline from a CLOCK_MONOTONIC
// one armed at the instant the tick counter reaches it. Used on the keying
// thread only (its creation and destruction register with the loop there).
// Throws KeyingStopped when the kernel gives no timerfd.
class LoopTimer final : public IRuntimeTimer {
 public:
  LoopTimer(KeyingThread& loop, std::function<std::int64_t(std::uint32_t)> monotonicNsOfTick);
  LoopTimer(const LoopTimer&) = delete;
  LoopTimer& operator=(const LoopTimer&) = delete;
  ~LoopTimer() override;

  void SetHandler(std::function<void()> handler) override { FHandler = std::move(handler); }
  void StartTicks() override;
  void StartOnce(std::uint32_t tickMs) override;
  void Stop() override { StopAll(); }
  bool Active() const override { return FTicking || FOnceArmed; }

 private:
  void StopAll();
  void ArmTick();
  void TickWoke();
  void OnceWoke();

  KeyingThread& FLoop;
  std::function<std::int64_t(std::uint32_t)> FMonotonicNsOfTick;
  hw::TimerFd FTicks{CLOCK_REALTIME};
  hw::TimerFd FOnce{CLOCK_MONOTONIC};
  KeyingThread::Watch FTickWatch;
  KeyingThread::Watch FOnceWatch;
  std::function<void()> FHandler;
  bool FTicking = false;
  bool FOnceArmed = false;
  std::uint64_t FGeneration = 0;
};

}  // namespace vorel::runtime
