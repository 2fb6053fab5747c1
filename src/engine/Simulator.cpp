#include "engine/Simulator.h"

#include <algorithm>
#include <string>

#include "core/TextConv.h"

namespace vorel::engine {

namespace {
constexpr std::int64_t TickMs = 100;
}  // namespace

Simulator::Simulator(settings::KeyerSettings& settings, std::int32_t startMs)
    : FClock(startMs), FEngine(settings, FRun, FState, FClock, FLines, FSpeaker, FHost) {
  FRun.PortOpen = true;
}

void Simulator::Activate(std::uint8_t keyFormMode) {
  FHost.Reopen();
  FRun.KeyFormMode = keyFormMode;
  FState.CloseAllowed = false;
  FEngine.ResetForActivation();
}

void Simulator::OpenTransmit(bool startNow) {
  Activate(0);
  FRun.StartNow = startNow;
  FEngine.SetupTransmit();
  NoteState();
}

void Simulator::OpenQso() {
  Activate(4);
  FEngine.SetupQso();
  NoteState();
}

void Simulator::OpenTest() {
  Activate(3);
  FEngine.SetupTest();
  NoteState();
}

void Simulator::SendQso(std::string_view text) {
  FState.TxText = core::TrimSpaces(text);
  FState.TxTextCopy = FState.TxText;
  FEngine.StartQsoTransmission();
  NoteState();
}

void Simulator::Rx() {
  FEngine.StopQsoTransmission();
  NoteState();
}

void Simulator::PushKey() {
  FEngine.PushTestKey();
  NoteState();
}

void Simulator::ReleaseKey() {
  FEngine.ReleaseTestKey();
  NoteState();
}

void Simulator::Cancel() {
  FEngine.SwitchOff();
  FRun.DialogCancelled = true;
  FState.CloseAllowed = true;
  FHost.CloseWindow();
  NoteState();
}

SimEnd Simulator::RunUntil(std::int64_t elapsedMs) {
  for (;;) {
    if (FHost.Closed()) return SimEnd::Closed;
    if (FHost.QsoEndings() != FQsoEndingsSeen) {
      FQsoEndingsSeen = FHost.QsoEndings();
      return SimEnd::QsoEnded;
    }
    std::int64_t next = FClock.ElapsedMs() + MsToNextTick();
    if (FTickLateness) next += std::max<std::int64_t>(0, FTickLateness(FTicks));
    // With KeyTimer off nothing more happens until someone acts: the window just stays.
    if (!FHost.KeyTimerEnabled() || next >= elapsedMs) {
      FClock.Advance(elapsedMs - FClock.ElapsedMs());
      return SimEnd::Limit;
    }
    FClock.Advance(next - FClock.ElapsedMs());
    ++FTicks;
    FEngine.KeyTimerTimer();
    NoteState();
  }
}

std::int64_t Simulator::MsToNextTick() const {
  // The next 100 ms mark + guard strictly after now.
  const std::int64_t sincePhase = ((FClock.TimeOfDayMs() - TickGuardMs) % TickMs + TickMs) % TickMs;
  return TickMs - sincePhase;
}

void Simulator::NoteState() {
  if (FState.EngineState == FLastState) return;
  FLastState = FState.EngineState;
  if (FLogStates) FLog.Add("state " + std::string(EngineStateName(FLastState)));
}

}  // namespace vorel::engine
