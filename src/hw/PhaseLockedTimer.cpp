#include "hw/PhaseLockedTimer.h"

#include <algorithm>

namespace vorel::hw {

namespace {
std::int32_t Wrap(std::int64_t ms) {
  return static_cast<std::int32_t>(((ms % DayMs) + DayMs) % DayMs);
}
}  // namespace

std::int32_t PhaseLockedDelayMs(std::int32_t nowMs, std::int32_t intervalMs, std::int32_t guardMs) {
  const std::int32_t interval = std::max(intervalMs, 1);
  const std::int32_t phase = ((nowMs - guardMs) % interval + interval) % interval;
  const std::int32_t toGrid = interval - phase;
  // An interval that does not divide the day starts its grid again at midnight.
  const std::int32_t toMidnight = Wrap(std::int64_t{guardMs} - nowMs);
  return toMidnight > 0 ? std::min(toGrid, toMidnight) : toGrid;
}

std::int32_t MsStillToWait(std::int32_t nowMs, std::int32_t targetMs, std::int32_t intervalMs) {
  const std::int32_t ahead = Wrap(std::int64_t{targetMs} - nowMs);
  return ahead <= intervalMs ? ahead : 0;
}

PhaseLockedTimer::PhaseLockedTimer(IClock& clock, QObject* parent) : QObject(parent), FClock(clock) {
  FTimer.setSingleShot(true);
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, &PhaseLockedTimer::Woke);
}

void PhaseLockedTimer::start(int intervalMs) {
  setInterval(intervalMs);
  start();
}

void PhaseLockedTimer::start() {
  FActive = true;
  Arm();
}

void PhaseLockedTimer::stop() {
  FActive = false;
  FTimer.stop();
}

void PhaseLockedTimer::setInterval(int intervalMs) {
  FIntervalMs = std::max(intervalMs, 1);
  if (FActive) Arm();
}

void PhaseLockedTimer::Arm() {
  const std::int32_t now = FClock.NowMs();
  const std::int32_t delay = PhaseLockedDelayMs(now, FIntervalMs);
  FTargetMs = Wrap(std::int64_t{now} + delay);
  FTimer.start(delay);
}

void PhaseLockedTimer::Woke() {
  // The system timer runs on another clock than the time of day: never fire early.
  if (const std::int32_t rest = MsStillToWait(FClock.NowMs(), FTargetMs, FIntervalMs); rest > 0) {
    FTimer.start(rest);
    return;
  }
  emit timeout();
  // Armed after the handler, so a handler that lets the GUI run is not re-entered;
  // unless the handler stopped or restarted the timer itself.
  if (FActive && !FTimer.isActive()) Arm();
}

}  // namespace vorel::hw
