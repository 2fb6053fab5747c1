#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "runtime/IKeyingExecutor.h"
#include "runtime/IRuntimeFactory.h"
#include "runtime/IRuntimeTimer.h"

namespace vorel::runtime {

// The timers a runtime keeps: on the keying thread the engine's ticks and
// its one deadline, a held test carrier's end and the next try at lost
// lines; on the showing thread the caption clock. Each fires its handler
// as one step; each one-shot remembers the tick it was set for, which says
// when the next step is due. Each is used only on its own thread.
class RuntimeTimers {
 public:
  struct Handlers {
    std::function<void()> Tick;
    std::function<void()> Deadline;
    std::function<void()> CarrierLimit;
    std::function<void()> Reopen;
    std::function<void()> CaptionTick;  // showing thread
  };
  RuntimeTimers(IRuntimeFactory& factory, IKeyingExecutor& executor, Handlers handlers);

  void Ticks(bool on);
  bool TicksActive() const { return FKeyTicks->Active(); }
  // A later deadline replaces one not yet reached.
  void WakeAt(std::uint32_t tickMs);
  void StopDeadline() { FWake->Stop(); }
  // The tick counter the pending deadline is set for, or none.
  std::optional<std::uint32_t> Deadline() const;
  // The deadline's handler is running: the tick it stands for.
  std::uint32_t DeadlineTickMs() const { return FDeadlineTickMs; }
  void LimitCarrierAt(std::uint32_t tickMs);
  bool CarrierLimited() const { return FCarrierLimit->Active(); }
  void StopCarrierLimit() { FCarrierLimit->Stop(); }
  void ReopenAt(std::uint32_t tickMs) { FReopen->StartOnce(tickMs); }
  void StopReopen() { FReopen->Stop(); }
  // The keying timers (not the caption clock) stop.
  void StopKeying();
  // How long from nowTickMs until the next keying timer fires; none when none runs.
  std::optional<std::int64_t> NextDueInMs(std::uint32_t nowTickMs) const;

  // Showing thread.
  void CaptionClock(bool on);
  bool CaptionClockActive() const { return FCaptionTicks->Active(); }

 private:
  // In the order they are made: what a test's factory counts on.
  std::unique_ptr<IRuntimeTimer> FKeyTicks;
  std::unique_ptr<IRuntimeTimer> FCaptionTicks;
  std::unique_ptr<IRuntimeTimer> FWake;
  std::unique_ptr<IRuntimeTimer> FReopen;
  std::unique_ptr<IRuntimeTimer> FCarrierLimit;
  std::uint32_t FDeadlineTickMs = 0;      // what FWake was last set for
  std::uint32_t FCarrierLimitTickMs = 0;  // what FCarrierLimit was last set for
};

}  // namespace vorel::runtime
