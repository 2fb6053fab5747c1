#include "engine/Simulator.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>

#include "core/TextConv.h"
#include "core/Ticks.h"

namespace vorel::engine {

namespace {

SimClockSetup PlainClockAt(std::int32_t startMs) {
  SimClockSetup setup;
  setup.StartMs = startMs;
  return setup;
}

}  // namespace

Simulator::Simulator(settings::KeyerSettings& settings, std::int32_t startMs)
    : Simulator(settings, PlainClockAt(startMs)) {}

Simulator::Simulator(settings::KeyerSettings& settings, const SimClockSetup& clock)
    : FSettings(settings),
      FClock(clock),
      FEngine(FRun, FState, FClock, FOutputs, FSpeaker, FHost, FHost) {
  FOutputs.Add(FLines);
  FRun.PortOpen = true;
  // Every state a late tick passes through is logged, at the instant it ran.
  FHost.AfterWork = [this] { NoteState(); };
}

void Simulator::SetTickJitter(std::int64_t maxMs, std::uint64_t seed) {
  if (maxMs <= 0) {
    FTickLateness = nullptr;
    return;
  }
  // The engine's own modulo, not a distribution of the library: the same
  // seed gives the same run with every standard library.
  const std::uint64_t span = static_cast<std::uint64_t>(maxMs) + 1;
  // The generator lives inside the lambda and moves on with each call, hence mutable; the tick
  // number is ignored. A maxMs of 5 makes span 6 and the lateness 0 to 5.
  FTickLateness = [random = std::mt19937_64(seed), span](std::int64_t) mutable {
    return static_cast<std::int64_t>(random() % span);
  };
}

void Simulator::Activate(settings::KeyFormMode mode) {
  FHost.Reopen();
  FRun.KeyFormMode = mode;
  FState.CloseAllowed = false;
  FEngine.ResetForActivation(FSettings);
}

void Simulator::OpenTransmit(bool startNow) {
  Activate(settings::KeyFormMode::Transmit);
  FRun.StartNow = startNow;
  FEngine.SetupTransmit();
  NoteState();
}

void Simulator::OpenQso() {
  Activate(settings::KeyFormMode::Qso);
  FEngine.SetupQso();
  NoteState();
}

void Simulator::OpenTest() {
  Activate(settings::KeyFormMode::Test);
  FEngine.SetupTest();
  NoteState();
}

void Simulator::SendQso(std::string_view text) {
  FState.TxText = core::TrimSpaces(text);
  FState.TxTextCopy = FState.TxText;
  FEngine.StartQsoTransmission(FSettings.StartTime.View());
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

void Simulator::OutputsBack() {
  FEngine.OutputsBack();
  NoteState();
}

// The engine switches off before the host closes, so timers it may ask for on the way are cleared
// by Close. The next RunUntil returns Closed at once.
void Simulator::Cancel() {
  FEngine.SwitchOff();
  FRun.DialogCancelled = true;
  FState.CloseAllowed = true;
  FHost.Close();
  NoteState();
}

SimEnd Simulator::RunUntil(std::int64_t elapsedMs) {
  for (;;) {
    if (std::exchange(FPaused, false)) return SimEnd::Paused;
    if (FHost.Closed()) {
      FNextTickAt.reset();
      return SimEnd::Closed;
    }
    if (FHost.QsoEndings() != FQsoEndingsSeen) {
      FNextTickAt.reset();
      FQsoEndingsSeen = FHost.QsoEndings();
      return SimEnd::QsoEnded;
    }
    // A late tick is the machine's delay, drawn once for each tick; a
    // deadline is kept exactly, and may come while a tick is still awaited.
    if (!FHost.KeyTimerEnabled()) FNextTickAt.reset();
    else if (!FNextTickAt) {
      FNextTickAt = FClock.ElapsedMs() + MsToNextTick(FClock);
      if (FTickLateness) *FNextTickAt += std::max<std::int64_t>(0, FTickLateness(FTicks));
    }
    if (const std::optional<std::int64_t> deadline = DeadlineAt(FClock, FHost);
        deadline && (!FNextTickAt || *deadline <= *FNextTickAt)) {
      if (*deadline >= elapsedMs) {
        FClock.Advance(elapsedMs - FClock.ElapsedMs());
        FNextTickAt.reset();
        return SimEnd::Limit;
      }
      FClock.Advance(*deadline - FClock.ElapsedMs());
      FHost.TakeWake();
      if (FHost.DuringWait) FHost.DuringWait();
      FEngine.DeadlineReached();
      NoteState();
      continue;
    }
    // With no ticks wanted nothing more happens until someone acts: the window just stays.
    if (!FNextTickAt || *FNextTickAt >= elapsedMs) {
      FClock.Advance(elapsedMs - FClock.ElapsedMs());
      FNextTickAt.reset();
      return SimEnd::Limit;
    }
    FClock.Advance(*FNextTickAt - FClock.ElapsedMs());
    FNextTickAt.reset();
    ++FTicks;
    FEngine.KeyTimerTimer();
    NoteState();
  }
}

// Called after the engine has acted, so states passed through within one call are not logged.
// FLastState follows even with logging off, so switching it on later does not report an old
// change.
void Simulator::NoteState() {
  if (FState.EngineState == FLastState) return;
  FLastState = FState.EngineState;
  if (FLogStates) FLog.Add("state " + std::string(EngineStateName(FLastState)));
}

}  // namespace vorel::engine
