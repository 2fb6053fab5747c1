#include "runtime/QtRuntimeTimer.h"

#include "core/Ticks.h"

namespace vorel::runtime {

namespace {
// Milliseconds from now to the deadline on the tick counter; 0 once reached.
int MsUntil(std::uint32_t deadline, std::uint32_t now) {
  const auto ahead = static_cast<std::int32_t>(deadline - now);
  return ahead > 0 ? ahead : 0;
}
}  // namespace

QtRuntimeTimer::QtRuntimeTimer(hw::IClock& clock) : FClock(clock), FTicks(clock) {
  QObject::connect(&FTicks, &hw::PhaseLockedTimer::timeout, [this] {
    if (FHandler) FHandler();
  });
  FOnce.setSingleShot(true);
  FOnce.setTimerType(Qt::PreciseTimer);
  QObject::connect(&FOnce, &QTimer::timeout, [this] { OnceWoke(); });
}

void QtRuntimeTimer::StartTicks() {
  FOnce.stop();
  FTicks.start(core::TickIntervalMs);
}

void QtRuntimeTimer::StartOnce(std::uint32_t tickMs) {
  FTicks.stop();
  FDeadline = tickMs;
  FOnce.start(MsUntil(FDeadline, FClock.TickMs()));
}

void QtRuntimeTimer::Stop() {
  FTicks.stop();
  FOnce.stop();
}

void QtRuntimeTimer::OnceWoke() {
  // The system timer runs on another clock than the tick counter: never fire early.
  if (const int rest = MsUntil(FDeadline, FClock.TickMs()); rest > 0) {
    FOnce.start(rest);
    return;
  }
  if (FHandler) FHandler();
}

}  // namespace vorel::runtime
