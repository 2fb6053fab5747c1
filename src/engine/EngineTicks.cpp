// The ticks counted in time: a tick does the work of every mark passed since
// the one before, each as at its own mark + guard, so a tick that comes late
// or not at all (a stalled machine) makes every edge late by at most its own
// lateness and moves no later one.

#include "engine/KeyingEngine.h"
#include "engine/ServedInstant.h"

namespace vorel::engine {

KeyingEngine::StepInstant KeyingEngine::ClockNow() const {
  // Read again when the tick counter turned over between the two readings,
  // so that both stand for the same millisecond.
  for (int attempt = 0;; ++attempt) {
    const std::uint32_t before = FClock.TickMs();
    const std::int32_t wall = NowMs(FClock);
    if (FClock.TickMs() == before || attempt == 3) return {wall, before};
  }
}

KeyingEngine::StepInstant KeyingEngine::LatestMark(StepInstant at) {
  // The timer never fires before mark + guard: a tick read earlier within a
  // mark is one that came late for the mark before.
  const std::int32_t late =
      ((at.WallMs - core::TickGuardMs) % core::TickIntervalMs + core::TickIntervalMs) % core::TickIntervalMs;
  return {SubMs(at.WallMs, late), at.TickMs - static_cast<std::uint32_t>(late)};
}

void KeyingEngine::KeyTimerTimer() {
  const bool stepped = WatchClock();
  const StepInstant mark = LatestMark(ClockNow());
  FTicksStopped = false;
  // After a step of the clock the marks before it are of another time of
  // day: the tick then stands for itself alone.
  if (FLastMarkTick && !stepped) {
    const std::uint32_t passedMs = mark.TickMs - *FLastMarkTick;
    const std::int64_t marks = (std::int64_t{passedMs} + core::TickIntervalMs / 2) / core::TickIntervalMs;
    for (std::int64_t k = marks <= MaxMarksMadeUp ? marks - 1 : 0; k >= 1 && !FTicksStopped; --k) {
      const std::int64_t backMs = k * core::TickIntervalMs;
      StepAt({SubMs(mark.WallMs, backMs), mark.TickMs - static_cast<std::uint32_t>(backMs)}, false);
    }
  }
  if (!FTicksStopped) StepAt(mark, true);
  CheckHeldLines();
}

void KeyingEngine::StepAt(StepInstant at, bool showStatus) {
  const ServingScope serving(at.TickMs);
  FStep = at;
  FLastMarkTick = at.TickMs;
  if (showStatus) UpdateStatusLine();
  StateWork();
  FStep.reset();
  FEvents.StateWorked();
}

void KeyingEngine::WantTicks(bool on) {
  FTicksStopped = !on;
  // The first tick wanted is the next mark after the instant that wants it.
  if (on) FLastMarkTick = LatestMark(FStep ? *FStep : ClockNow()).TickMs;
  else FLastMarkTick.reset();
  FTimers.TicksWanted(on);
}

void KeyingEngine::CheckHeldLines() {
  if (FState.LinesLost || !(FKeyHeld || FPttHeld || FTransmitHeld)) return;
  Check(FLines.CheckHeld());
}

}  // namespace vorel::engine
