/*
 * Dispatches each step of the engine to the handler of its current state, words the status line
 * for that state, and wraps the switching of key, PTT and tone. StepAt fixes the instant, has the
 * status line written for the tick's own mark, then calls StateWork; both read the time through
 * Now(), so they agree on it. The switching helpers record what is held in FKeyHeld and FPttHeld,
 * which CheckHeldLines consults after a tick. A failed line goes through Check to LoseLines, while
 * a failed tone is only reported as an event.
 */
#include "engine/KeyingEngine.h"

#include <string>

#include "core/TextConv.h"
#include "digital/DigitalMode.h"
#include "engine/NextStart.h"
#include "engine/TimeOps.h"

namespace vorel::engine {

// Apart from the settings, what is passed in is kept by reference, so the caller must keep these
// objects alive as long as the engine. FSettings starts out default and is filled by
// ResetForActivation.
KeyingEngine::KeyingEngine(settings::RunState& run, TransmissionState& state, hw::IClock& clock,
                           hw::IKeyLines& lines, hw::ISpeaker& speaker, IEngineTimers& timers,
                           IEngineEvents& events)
    : FRun(run),
      FState(state),
      FClock(clock),
      FLines(lines),
      FSpeaker(speaker),
      FTimers(timers),
      FEvents(events) {}

// Runs one handler per call: a state that a handler sets gets its own work at the next step, not
// in this one.
void KeyingEngine::StateWork() {
  switch (FState.EngineState) {
    case EngineState::Idle: break;
    case EngineState::WaitStartTime: WaitStartTime(); break;
    case EngineState::Transmitting: Transmitting(); break;
    case EngineState::Stopping: Stopping(); break;
    case EngineState::Starting: Starting(); break;
    case EngineState::WaitNextTransmission: WaitNextTransmission(); break;
    case EngineState::StartIdDecision: StartIdDecision(); break;
    case EngineState::StopIdDecision: StopIdDecision(); break;
    case EngineState::SendingId: SendingId(); break;
    case EngineState::BeginTransmission: BeginTransmission(); break;
    case EngineState::WaitIdStart: WaitIdStart(); break;
    case EngineState::WaitSync: WaitSync(); break;
    case EngineState::PrepareFirstElement: PrepareFirstElement(); break;
    case EngineState::CarrierHoldBegin: CarrierHoldBegin(); break;
    case EngineState::CarrierHoldWait: CarrierHoldWait(); break;
    case EngineState::DigitalWait: DigitalWait(); break;
    case EngineState::DigitalPtt: DigitalPtt(); break;
    case EngineState::DigitalSending: DigitalSending(); break;
    case EngineState::DigitalEnding: DigitalEnding(); break;
  }
}

// Runs before StateWork, so the line describes the state the tick found, not the one it leaves
// behind. States that return early leave the previous text standing.
void KeyingEngine::UpdateStatusLine() {
  FStatusSecond = Now() / 1000;
  const std::string t = core::FormatTimeOfDayMs(Now());
  std::string status;
  switch (FState.EngineState) {
    case EngineState::WaitStartTime:
      status = t + (StartsTomorrow() ? " (transmission will start tomorrow at " : " (transmission will start at ") +
               FormatMsTime(SecondsOfDayMs(FState.StartSeconds)) + ")";
      break;
    case EngineState::Transmitting:
      status = t + (FSettings.DfcwMode ? " (transmitting DFCW)" : Fskcw() ? " (transmitting FSKCW)" : " (transmitting QRSS)");
      break;
    case EngineState::Stopping: status = t + " (stopping)"; break;
    case EngineState::Starting: status = t + " (starting)"; break;
    case EngineState::WaitNextTransmission:
      // While the lines are lost no start time is promised; the lost output is named instead.
      status = FState.LinesLost
                   ? t + " (waiting for " + FState.LostOutput.Str() + ")"
                   : t + " (next transmission at " + FormatMsTime(NextTransmissionMs()) + ")";
      break;
    case EngineState::StartIdDecision: status = t + " (transmitting start ID)"; break;
    case EngineState::StopIdDecision: status = t + " (transmitting stop ID)"; break;
    case EngineState::SendingId:
      // A held test carrier keeps its line while the identification goes out.
      if (FState.TestKeyDown) return;
      if (FState.StartIdActive) status = t + " (transmitting start ID)";
      else if (FState.StopIdActive) status = t + " (transmitting stop ID)";
      else return;
      break;
    case EngineState::WaitIdStart:
      status = t + " (start ID at " + FormatMsTime(FState.NextSwitchTime) + ")";
      break;
    case EngineState::WaitSync:
      status = t + " (synchronisation at " + FormatMsTime(FState.NextSwitchTime) + ")";
      break;
    case EngineState::DigitalWait:
      // Lost lines take precedence over listening, and listening is announced only once
      // DigitalListenFromMs is reached; until then the plain next start is shown.
      if (FState.LinesLost) status = t + " (waiting for " + FState.LostOutput.Str() + ")";
      else if (FState.DigitalListening && TimeReached(FState.DigitalListenFromMs, Now()))
        status = t + " (listening this period, next transmission at " + FormatMsTime(FState.DigitalStartMs) + ")";
      else status = t + " (next transmission at " + FormatMsTime(FState.DigitalStartMs) + ")";
      break;
    case EngineState::DigitalPtt:
      status = t + " (PTT on, first symbol at " + FormatMsTime(FState.DigitalStartMs) + ")";
      break;
    case EngineState::DigitalSending:
      status = t + " (transmitting " + digital::ModeName(FSettings.Digital->Mode) + ", ends at " +
               FormatMsTime(FState.DigitalEndMs) + ")";
      break;
    case EngineState::DigitalEnding:
    case EngineState::Idle:
    case EngineState::BeginTransmission:
    case EngineState::PrepareFirstElement:
    case EngineState::CarrierHoldBegin:
    case EngineState::CarrierHoldWait: return;
  }
  if (!status.empty()) FEvents.TextChanged(EngineText::Status, status);
}

std::int32_t KeyingEngine::NextTransmissionMs() const {
  // The instant the live view counts down to, with a synchronisation too.
  return NextStartMs(FState, FSettings, QsoMode()).value_or(SecondsOfDayMs(FState.StartSeconds));
}

// Within a step this is the instant being served, so a mark made up late computes its times as at
// that mark. Outside a step, as in a set-up or a button press, it reads the clock.
std::int32_t KeyingEngine::Now() const { return FStep ? FStep->WallMs : NowMs(FClock); }

// Compares whole seconds: with a start at 03:00:00 (10800), 10800500 ms still gives 10800 and
// counts as today; from 10801 on it is tomorrow.
bool KeyingEngine::StartsTomorrow() const { return Now() / 1000 > FState.StartSeconds; }

bool KeyingEngine::SyncEnabled() const { return settings::SyncPeriodMinutes(FSettings.SyncPeriod) > 0; }

bool KeyingEngine::QsoMode() const { return FRun.KeyFormMode == settings::KeyFormMode::Qso; }

std::uint8_t KeyingEngine::IdWpm() const { return FSettings.StartId.Wpm; }

// The key switches before the tone. If LinesLost is set by then, ToneOn stays silent, but
// switching off still reaches the speaker.
void KeyingEngine::KeyWithSidetone(bool on) {
  SetKey(on);
  if (FSettings.SidetoneHz == 0) return;
  if (on) ToneOn(FSettings.SidetoneHz);
  else CheckTone(FSpeaker.SpeakerOff());
}

// Only switching on is refused while lines are lost; switching off is still attempted.
void KeyingEngine::SetKey(bool on) {
  if (on && FState.LinesLost) return;
  const hw::LineResult result = FLines.SetKeyLine(on);
  // Changed on success only: a key that failed to switch off still counts as held.
  if (result.Ok()) FKeyHeld = on;
  Check(result);
}

void KeyingEngine::SetPtt(bool on) {
  if (on && FState.LinesLost) return;
  const hw::LineResult result = FLines.SetPttLine(on);
  if (result.Ok()) FPttHeld = on;
  Check(result);
}

void KeyingEngine::ToneOn(std::uint16_t frequencyHz) {
  if (FState.LinesLost) return;
  CheckTone(FSpeaker.SpeakerTone(frequencyHz, -1));
}

void KeyingEngine::Check(const hw::LineResult& result) {
  if (!result.Ok()) LoseLines(result);
}

void KeyingEngine::CheckTone(const hw::LineResult& result) {
  if (!result.Ok()) FEvents.OutputFailed(result);
}

// Leaves the PTT alone; StopQsoTransmission enters Stopping right after this call. DfcwTones is
// tested too because the speaker may be sounding with SidetoneHz at 0.
void KeyingEngine::StopTransmissionLines() {
  SetKey(false);
  if (FSettings.SidetoneHz > 0 || FSettings.DfcwTones) CheckTone(FSpeaker.SpeakerOff());
}

}  // namespace vorel::engine
