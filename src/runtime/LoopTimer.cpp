#include "runtime/LoopTimer.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "hw/TickArming.h"

namespace vorel::runtime {

LoopTimer::LoopTimer(KeyingThread& loop, std::function<std::int64_t(std::uint32_t)> monotonicNsOfTick)
    : FLoop(loop), FMonotonicNsOfTick(std::move(monotonicNsOfTick)) {
  if (!FTicks.Valid() || !FOnce.Valid()) {
    throw KeyingStopped(std::string("the keying loop's timerfd_create failed: ") + std::strerror(errno));
  }
  FTickWatch = {FTicks.Fd(), [this] { TickWoke(); }};
  FOnceWatch = {FOnce.Fd(), [this] { OnceWoke(); }};
  FLoop.Add(FTickWatch);
  try {
    FLoop.Add(FOnceWatch);
  } catch (...) {
    FLoop.Remove(FTickWatch);
    throw;
  }
}

LoopTimer::~LoopTimer() {
  FLoop.Remove(FTickWatch);
  FLoop.Remove(FOnceWatch);
}

void LoopTimer::StartTicks() {
  StopAll();
  FTicking = true;
  ArmTick();
}

void LoopTimer::StartOnce(std::uint32_t tickMs) {
  StopAll();
  FOnceArmed = FOnce.ArmAt(FMonotonicNsOfTick(tickMs));
  // A deadline the kernel would not take is due now rather than never.
  if (!FOnceArmed) FOnceArmed = FOnce.ArmAt(1);
}

void LoopTimer::StopAll() {
  ++FGeneration;
  FTicking = false;
  FOnceArmed = false;
  FTicks.Disarm();
  FOnce.Disarm();
}

void LoopTimer::ArmTick() {
  // Refused only with a clock step in flight: read it away and arm again.
  // Should that fail too, the ticks stop and the watchdog switches off.
  if (FTicks.ArmAt(hw::NextTickNs(FTicks.NowNs()))) return;
  static_cast<void>(FTicks.Read());  // the step is what the next tick finds out
  FTicking = FTicks.ArmAt(hw::NextTickNs(FTicks.NowNs()));
}

void LoopTimer::TickWoke() {
  // A step of the clock wakes the timer at once: the tick runs now, and the
  // engine finds the step on the clock it reads.
  if (FTicks.Read() == hw::TimerFd::Wake::Nothing || !FTicking) return;
  const std::uint64_t generation = FGeneration;
  if (FHandler) FHandler();
  // After the handler, so a tick missed while it ran is skipped, not made up;
  // unless the handler stopped or restarted the timer itself.
  if (FTicking && generation == FGeneration) ArmTick();
}

void LoopTimer::OnceWoke() {
  if (FOnce.Read() != hw::TimerFd::Wake::Expired || !FOnceArmed) return;
  FOnceArmed = false;
  if (FHandler) FHandler();
}

}  // namespace vorel::runtime
