// A line that fails: everything off once more, nothing keyed any more, and
// a beacon of repeats waits for the line to come back.

#include "core/TextConv.h"
#include "engine/KeyingEngine.h"
#include "engine/TimeOps.h"

namespace vorel::engine {

namespace {
constexpr std::int32_t SecondsPerDay = DayMs / 1000;
}  // namespace

void KeyingEngine::LoseLines(const hw::LineResult& failure) {
  // What fails after the first failure is its consequence: told once.
  if (FState.LinesLost) return;
  FState.LinesLost = true;
  FHalted = true;  // a fast identification keys nothing more
  FState.LostOutput = failure.Output.empty() ? failure.Device : failure.Output;
  // Once more, whatever the outcome: every line that still answers goes off.
  static_cast<void>(FLines.SwitchOffAll());
  FKeyHeld = FPttHeld = FTransmitHeld = false;
  FState.KeyIsDown = false;
  FState.TestKeyDown = false;
  FState.QskRxTicks = 0;
  FState.QskTxTicks = 0;
  FState.QskTxPhase = false;
  FState.AlarmCountdown = -1;
  // The text that was cut off begins again at its start next time.
  FState.CharIndex = 1;
  FState.ElementPattern = "";
  FState.StartIdActive = false;
  FState.StopIdActive = false;
  for (EngineText text : {EngineText::Current, EngineText::Sent}) FEvents.TextShown(text, false);

  const std::string message =
      FState.LostOutput.Str() + " lost at " + core::FormatTimeOfDayMs(Now()) + ": " + failure.Error;
  const bool repeatsLeft = FSettings.RepeatCount == 0 || FState.TransmissionNumber < FSettings.RepeatCount;
  const bool waits = FRun.KeyFormMode == settings::KeyFormMode::Transmit && FState.RepeatPending &&
                     FState.RepeatMinutes > 0 && repeatsLeft;
  if (waits && Digital()) {
    LoseDigitalLines();
    WantTicks(true);
    FEvents.LinesLost(failure, message, true);
    return;
  }
  if (waits) {
    // The text that failed counts as sent; the next starts on its own instant.
    // After the end of a text its repeat is counted already.
    if (TextUnderway()) {
      ++FState.TransmissionNumber;
      const std::int64_t next = std::int64_t{FState.StartSeconds} + std::int64_t{FState.RepeatMinutes} * 60;
      FState.StartSeconds = static_cast<std::int32_t>(next % SecondsPerDay);
    }
    FState.EngineState = EngineState::WaitNextTransmission;
    WantTicks(true);
    FEvents.LinesLost(failure, message, true);
    return;
  }
  FState.EngineState = EngineState::Idle;
  WantTicks(false);
  FState.CloseAllowed = true;
  const bool qso = QsoMode() && FState.QsoTransmitting;
  FState.QsoTransmitting = false;
  FEvents.LinesLost(failure, message, false);
  if (qso) FEvents.QsoLineEnded();
  else if (FRun.KeyFormMode == settings::KeyFormMode::Transmit) FEvents.TransmissionEnded();
}

bool KeyingEngine::TextUnderway() const {
  switch (FState.EngineState) {
    case EngineState::BeginTransmission:
    case EngineState::WaitIdStart:
    case EngineState::PrepareFirstElement:
    case EngineState::Starting:
    case EngineState::StartIdDecision:
    case EngineState::WaitSync:
    case EngineState::Transmitting:
    case EngineState::DigitalPtt:
    case EngineState::DigitalSending: return true;
    case EngineState::SendingId: return FState.StartIdActive;
    case EngineState::Idle:
    case EngineState::WaitStartTime:
    case EngineState::Stopping:
    case EngineState::WaitNextTransmission:
    case EngineState::StopIdDecision:
    case EngineState::CarrierHoldBegin:
    case EngineState::CarrierHoldWait:
    case EngineState::DigitalWait:
    case EngineState::DigitalEnding: return false;
  }
  return false;
}

void KeyingEngine::OutputsBack() {
  if (!FState.LinesLost) return;
  FState.LinesLost = false;
  FState.LostOutput = "";
  FHalted = false;
  FEvents.LinesBack();
}

}  // namespace vorel::engine
