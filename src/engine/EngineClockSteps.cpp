// Steps of the time of day. The text being sent runs on its own schedule:
// when the time of day jumps, every switching time of the text moves with it,
// so the element under way keeps its length. What belongs to the time of day
// (a start time, a synchronisation instant, the cycle of repeats) is taken
// again on the clock as it reads after the step.

#include <cstdlib>

#include "core/Ticks.h"
#include "engine/KeyingEngine.h"
#include "engine/TimeOps.h"

namespace vorel::engine {

namespace {

// A difference on the clock face as the shorter way round: -12 h .. +12 h.
std::int64_t Signed(std::int32_t faceDifference) {
  return faceDifference > DayMs / 2 ? std::int64_t{faceDifference} - DayMs : faceDifference;
}

}  // namespace

void KeyingEngine::NoteClock() {
  FLastWallMs = Now();
  FLastTickMs = FClock.TickMs();
  FClockNoted = true;
}

bool KeyingEngine::WatchClock() {
  const std::int32_t wall = Now();
  const std::uint32_t tick = FClock.TickMs();
  if (!FClockNoted) {
    NoteClock();
    return false;
  }
  // Unsigned, so a wrap of the tick counter costs nothing: two readings are
  // never 49 days apart while the engine steps.
  const std::uint32_t passedMs = tick - FLastTickMs;
  const std::int64_t deltaMs = Signed(SubMs(wall, AddMs(FLastWallMs, passedMs)));
  FLastWallMs = wall;
  FLastTickMs = tick;
  if (std::llabs(deltaMs) <= StepThresholdMs) return false;
  FollowClockStep(deltaMs);
  return true;
}

void KeyingEngine::FollowClockStep(std::int64_t deltaMs) {
  FEvents.ClockStepped(deltaMs);
  const std::int32_t now = Now();
  // The cycle of repeats is taken again at its next start, never mid-text.
  FState.RealignRepeat = true;
  // An instant that passed less than a tick ago still counts, as it does for a late tick.
  const std::int32_t nextInstant = NextMultipleMs(FState.SyncMs, SubMs(now, core::TickIntervalMs));
  switch (FState.EngineState) {
    case EngineState::WaitStartTime: {
      // The clock before the step would read `before`: a start time between
      // it and now was jumped over and starts at once.
      const std::int32_t before = SubMs(now, deltaMs);
      const std::int32_t ahead = MsUntil(SecondsOfDayMs(FState.StartSeconds), before);
      if (deltaMs > 0 && (ahead <= deltaMs || ahead > DayMs - 1000)) FState.StartTimeSkipped = true;
      break;
    }
    case EngineState::WaitIdStart:
      // The same instant keeps its lead point, even one the step just passed.
      if (AddMs(FState.NextSwitchTime, FState.IdLeadMs) != nextInstant) AimAtIdStart();
      break;
    case EngineState::WaitSync: FState.NextSwitchTime = nextInstant; break;
    case EngineState::Transmitting:
      if (FState.CharIndex == 1 && SyncEnabled()) {
        // Over to the text, but no element begun: the instant is taken again.
        if (nextInstant != FState.NextSwitchTime) {
          FState.NextSwitchTime = nextInstant;
          FState.EngineState = EngineState::WaitSync;
        }
        break;
      }
      FState.NextSwitchTime = AddMs(FState.NextSwitchTime, deltaMs);
      break;
    case EngineState::WaitNextTransmission:
    case EngineState::DigitalWait: break;  // re-aligned at this very tick
    // The symbols run on the tick counter: nothing under way moves, and
    // their end reads later or earlier on the clock by the step.
    case EngineState::DigitalPtt:
    case EngineState::DigitalSending: FState.DigitalEndMs = AddMs(FState.DigitalEndMs, deltaMs); break;
    case EngineState::DigitalEnding: break;
    case EngineState::Idle:
    case EngineState::Stopping:
    case EngineState::Starting:
    case EngineState::StartIdDecision:
    case EngineState::StopIdDecision:
    case EngineState::SendingId:
    case EngineState::BeginTransmission:
    case EngineState::PrepareFirstElement:
    case EngineState::CarrierHoldBegin:
    case EngineState::CarrierHoldWait: FState.NextSwitchTime = AddMs(FState.NextSwitchTime, deltaMs); break;
  }
  // Counted from the text's first boundary, and from the carrier's push.
  FState.AlarmTime = AddMs(FState.AlarmTime, deltaMs);
  FState.NextIdTime = AddMs(FState.NextIdTime, deltaMs);
}

void KeyingEngine::RealignNextStart() {
  // The starts lie on whole intervals from the first; the next start is the
  // first of them the clock has not passed, as it reads now. A step back
  // brings an earlier start of the cycle, a step forward skips the starts it
  // jumped over: the cycle stays on the time of day.
  const std::int64_t intervalMs = std::int64_t{FState.RepeatMinutes} * 60'000;
  if (intervalMs <= 0) return;
  // A start that passed less than a tick ago is still this one, as for a late tick.
  const std::int32_t from = SubMs(Now(), core::TickIntervalMs);
  const std::int64_t ahead = Signed(SubMs(SecondsOfDayMs(FState.StartSeconds), from));
  const std::int64_t untilNext = (ahead % intervalMs + intervalMs) % intervalMs;
  FState.StartSeconds = AddMs(from, untilNext) / 1000;
}

}  // namespace vorel::engine
