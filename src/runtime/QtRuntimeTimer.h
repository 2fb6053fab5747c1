#pragma once

#include <QTimer>
#include <functional>

#include "hw/IClock.h"
#include "hw/PhaseLockedTimer.h"
#include "runtime/IRuntimeTimer.h"

namespace vorel::runtime {

// A runtime timer in the Qt event loop of the thread that made it: ticks
// from the phase-locked timer, a deadline from a precise single shot that
// never fires before the tick counter has reached it.
class QtRuntimeTimer final : public IRuntimeTimer {
 public:
  explicit QtRuntimeTimer(hw::IClock& clock);

  void SetHandler(std::function<void()> handler) override { FHandler = std::move(handler); }
  void StartTicks() override;
  void StartOnce(std::uint32_t tickMs) override;
  void Stop() override;
  bool Active() const override { return FTicks.isActive() || FOnce.isActive(); }

 private:
  void OnceWoke();

  hw::IClock& FClock;
  hw::PhaseLockedTimer FTicks;
  QTimer FOnce;
  std::uint32_t FDeadline = 0;
  std::function<void()> FHandler;
};

}  // namespace vorel::runtime
