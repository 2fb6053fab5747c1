// Start and stop identifications, and the stop identification of a held test carrier.

#include <algorithm>

#include "core/Morse.h"
#include "engine/KeyingEngine.h"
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
    FLines.SetPttLine(false);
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
  const std::size_t length = FState.IdText.Length();
  const bool blocking = IdWpm() > TickModeWpm && FState.IdCharIndex <= length + 1;
  if (blocking) {
    FHost.SetKeyTimerEnabled(false);
    SendIdBlocking(FState.IdText.View(), IdWpm());
    if (FHalted) return;  // cancelled or key released meanwhile: nothing resumes
    if (FState.EngineState != EngineState::SendingId) {
      FHost.SetKeyTimerEnabled(true);  // RX asked for the stop, which the next tick makes
      return;
    }
    FState.IdCharIndex = static_cast<std::uint16_t>(length + 2);
  }
  if (!IdFinished()) {
    IdTick();
    return;
  }
  FinishId();
  if (blocking) FHost.SetKeyTimerEnabled(true);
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
      FLines.SetPttLine(false);
      FState.EngineState = EngineState::WaitNextTransmission;
    } else {
      FState.NextSwitchTime = NextTickMark(Now());
      FState.EngineState = EngineState::Stopping;
    }
  }
}

void KeyingEngine::SendIdBlocking(std::string_view text, std::uint8_t wpm) {
  // 1200 / W and 3600 / W ms: 133/400 at 9 WPM, 100/300 at 12, 80/240 at 15.
  const auto dotMs = static_cast<std::uint16_t>(1200 / wpm);
  const auto dashMs = static_cast<std::uint16_t>(3600 / wpm);
  FHalted = false;
  for (char c : text) {
    for (char symbol : core::MorsePattern(c)) {
      // Cancel, RX or "Release key" may come in any wait; after it nothing is keyed.
      if (symbol == ' ') {
        FHost.WaitMs(dashMs);
        if (BlockingSendInterrupted()) return;
        continue;
      }
      KeyWithSidetone(true);
      FHost.WaitMs(symbol == '.' ? dotMs : dashMs);
      if (BlockingSendInterrupted()) return;
      KeyWithSidetone(false);
      FHost.WaitMs(dotMs);
      if (BlockingSendInterrupted()) return;
    }
  }
}

bool KeyingEngine::BlockingSendInterrupted() const {
  return FHalted || FState.EngineState != EngineState::SendingId;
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
    FHost.SetShowTimerEnabled(false);
  }
  FState.NextIdTime = AddMs(FState.NextIdTime, FState.IdIntervalMs);
  KeyWithSidetone(false);
  FState.EngineState = EngineState::StopIdDecision;
}

}  // namespace vorel::engine
