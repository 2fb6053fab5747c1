// Start and stop identifications, and the stop identification of a held test carrier.

#include <algorithm>

#include "core/Morse.h"
#include "engine/KeyingEngine.h"
#include "engine/ServedInstant.h"
#include "engine/TimeOps.h"

namespace vorel::engine {

namespace {

// Up to this speed an identification is keyed tick by tick; above it in one blocking send.
constexpr std::uint8_t TickModeWpm = 6;
constexpr std::uint8_t PauseTicks = 10;
constexpr std::int32_t MsPerMinute = 60'000;

}  // namespace

void KeyingEngine::PrepareId(const settings::IdMessage& id) {
  // Slower speeds than 6 WPM have no timing of their own and key at 6.
  if (IdWpm() <= TickModeWpm) {
    FState.IdDotTicks = 4;
    FState.IdDashTicks = 8;
    FState.IdKeyUpTick = 2;
  }
  FState.IdPattern = "";
  FState.IdCharIndex = 1;
  FState.IdText = id.Text;
  FState.IdTickCount = 0;
  FState.IdPauseTicks = PauseTicks;
  FState.EngineState = EngineState::SendingId;
}

void KeyingEngine::StartIdDecision() {
  FState.StopIdActive = false;
  FState.StartIdActive = FSettings.StartId.Enabled;
  if (FState.StartIdActive) {
    PrepareId(FSettings.StartId);
  } else if (!SyncEnabled()) {
    FState.NextSwitchTime = NextTickMark(Now());
    EnterTransmitting();
  } else {
    FState.NextSwitchTime = NextMultipleMs(FState.SyncMs, Now());
    FState.EngineState = EngineState::WaitSync;
  }
}

void KeyingEngine::StopIdDecision() {
  FState.StartIdActive = false;
  FState.StopIdActive = FSettings.StopId.Enabled;
  if (FState.StopIdActive) {
    PrepareId(FSettings.StopId);
  } else if (FState.RepeatPending && FState.RepeatMinutes > 0) {
    TransmitterOn(false);
    FState.EngineState = EngineState::WaitNextTransmission;
  } else {
    FState.NextSwitchTime = NextTickMark(Now());
    FState.EngineState = EngineState::Stopping;
  }
}

void KeyingEngine::SendingId() {
  if (FState.StopIdActive && FState.IdPauseTicks > 0) {
    --FState.IdPauseTicks;
    return;
  }
  if (IdWpm() > TickModeWpm && FState.IdCharIndex <= FState.IdText.Length() + 1) {
    // Faster than the ticks: the ticks stop, and each element is keyed at its
    // own deadline until the identification has gone out.
    WantTicks(false);
    BeginFastId();
    return;
  }
  if (!IdFinished()) {
    IdTick();
    return;
  }
  FinishId();
}

bool KeyingEngine::IdFinished() const {
  const std::size_t length = FState.IdText.Length();
  return FState.IdCharIndex > length + 1 ||
         (FState.IdCharIndex > length && FState.IdPattern.Empty() && FState.IdTickCount == 0);
}

void KeyingEngine::IdTick() {
  const std::size_t length = FState.IdText.Length();
  // A character without a pattern is skipped in the same tick.
  while (FState.IdPattern.Empty() && FState.IdCharIndex <= length) {
    FState.IdPattern = core::MorsePattern(FState.IdText.At(FState.IdCharIndex));
    ++FState.IdCharIndex;
  }
  if (FState.IdTickCount == 0 && !FState.IdPattern.Empty()) {
    const char symbol = FState.IdPattern.At(1);
    FState.IdPattern.DropFirst();
    if (symbol == ' ') {
      FState.IdTickCount = FState.IdDotTicks;
      KeyWithSidetone(false);
    } else {
      FState.IdTickCount = symbol == '.' ? FState.IdDotTicks : FState.IdDashTicks;
      KeyWithSidetone(true);
    }
  }
  if (FState.IdTickCount == FState.IdKeyUpTick) KeyWithSidetone(false);
  if (FState.IdTickCount > 0) --FState.IdTickCount;
}

void KeyingEngine::FinishId() {
  if (FState.StartIdActive) {
    if (!SyncEnabled()) {
      // Ten ticks of silence, counting this one, before the text.
      if (--FState.IdPauseTicks == 0) {
        FState.StartIdActive = false;
        FState.NextSwitchTime = NextTickMark(Now());
        EnterTransmitting();
      }
    } else {
      FState.StartIdActive = false;
      FState.EngineState = EngineState::WaitSync;
      FState.NextSwitchTime = NextMultipleMs(FState.SyncMs, Now());
    }
  }
  if (FState.StopIdActive) {
    FState.StopIdActive = false;
    if (FState.TestKeyDown) {
      // The held carrier comes back, with its sidetone.
      KeyWithSidetone(true);
      FState.EngineState = EngineState::CarrierHoldBegin;
    } else if (FState.RepeatPending && FState.RepeatMinutes > 0) {
      TransmitterOn(false);
      FState.EngineState = EngineState::WaitNextTransmission;
    } else {
      FState.NextSwitchTime = NextTickMark(Now());
      FState.EngineState = EngineState::Stopping;
    }
  }
}

void KeyingEngine::BeginFastId() {
  FHalted = false;
  // Every deadline counts from the instant the identification should have
  // started, not from its late tick: a late tick keys the first element late
  // and shortens it, and the identification ends where the simulation says,
  // so the ticks after it fall on the same marks and the text is not shifted.
  FState.FastIdStartTick = (FStep ? *FStep : ClockNow()).TickMs;
  FState.FastIdAtMs = 0;
  FState.FastIdChar = 0;
  FState.FastIdSymbol = 0;
  FState.FastIdKeyed = false;
  FastIdStep();
}

void KeyingEngine::FastIdStep() {
  // 1200 / W and 3600 / W ms: 133/400 at 9 WPM, 100/300 at 12, 80/240 at 15.
  const std::int64_t dotMs = 1200 / IdWpm();
  const std::int64_t dashMs = 3600 / IdWpm();
  const std::string_view text = FState.IdText.View();
  for (;;) {
    if (FState.FastIdChar >= text.size()) {
      EndFastId();
      return;
    }
    const std::string_view pattern = core::MorsePattern(text[FState.FastIdChar]);
    if (FState.FastIdSymbol >= pattern.size()) {
      ++FState.FastIdChar;
      FState.FastIdSymbol = 0;
      continue;
    }
    const char symbol = pattern[FState.FastIdSymbol];
    if (FState.FastIdKeyed) {
      // The element is over: a dot's length of silence after it.
      KeyWithSidetone(false);
      FState.FastIdKeyed = false;
      ++FState.FastIdSymbol;
      FState.FastIdAtMs += dotMs;
    } else if (symbol == ' ') {
      ++FState.FastIdSymbol;
      FState.FastIdAtMs += dashMs;
    } else {
      KeyWithSidetone(true);
      FState.FastIdKeyed = true;
      FState.FastIdAtMs += symbol == '.' ? dotMs : dashMs;
    }
    break;
  }
  // Every deadline counts from the start, so late wake-ups never add up.
  FTimers.WakeAt(FState.FastIdStartTick + static_cast<std::uint32_t>(FState.FastIdAtMs));
}

void KeyingEngine::DeadlineReached() {
  WatchClock();
  // A deadline that comes late is worked as at its instant, as a late tick is.
  StepInstant at = ClockNow();
  const bool digital = DigitalDeadlineState();
  const std::uint32_t due =
      digital ? DigitalDueTick() : FState.FastIdStartTick + static_cast<std::uint32_t>(FState.FastIdAtMs);
  const std::uint32_t lateMs = at.TickMs - due;
  if (lateMs < static_cast<std::uint32_t>(ReachWindowMs)) at = {SubMs(at.WallMs, lateMs), due};
  {
    const ServingScope serving(at.TickMs);
    FStep = at;
    if (digital) DigitalDeadline();
    else FastIdDeadline();
    FStep.reset();
  }
  FEvents.StateWorked();
  CheckHeldLines();
}

void KeyingEngine::FastIdDeadline() {
  // Cancel, RX or "Release key" may have come meanwhile; after it nothing is keyed.
  if (FHalted) return;
  if (FState.EngineState != EngineState::SendingId) {
    WantTicks(true);  // RX asked for the stop, which the next tick makes
    return;
  }
  // No tick comes while a fast identification runs: its clock goes on here.
  if (Now() / 1000 != FStatusSecond) UpdateStatusLine();
  FastIdStep();
}

void KeyingEngine::EndFastId() {
  FState.IdCharIndex = static_cast<std::uint16_t>(FState.IdText.Length() + 2);
  FinishId();
  WantTicks(true);
}

void KeyingEngine::CarrierHoldBegin() {
  // An interval of 0 would chain identifications with no carrier between
  // them; a minute is the shortest interval the repeat settings offer.
  FState.IdIntervalMs = std::max<std::int32_t>(FSettings.RepeatInterval, 1) * MsPerMinute;
  FState.NextIdTime = AddMs(Now(), FState.IdIntervalMs);
  FState.EngineState = EngineState::CarrierHoldWait;
}

void KeyingEngine::CarrierHoldWait() {
  if (!TimeReached(FState.NextIdTime, Now())) return;
  if (FState.IdRepeatsLeft > 0 && --FState.IdRepeatsLeft == 0) {
    // The last identification: the engine releases the key for good (just below).
    FState.TestKeyDown = false;
    FTimers.CaptionClockWanted(false);
  }
  FState.NextIdTime = AddMs(FState.NextIdTime, FState.IdIntervalMs);
  KeyWithSidetone(false);
  FState.EngineState = EngineState::StopIdDecision;
}

}  // namespace vorel::engine
