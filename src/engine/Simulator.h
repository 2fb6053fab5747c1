#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/KeyingEngine.h"
#include "engine/SimClock.h"
#include "engine/SimDevices.h"
#include "engine/SimEventLog.h"
#include "engine/SimHost.h"
#include "engine/TransmissionState.h"
#include "hw/OutputSet.h"
#include "settings/KeyerSettings.h"

namespace vorel::engine {

// How a simulated run came to its end.
enum class SimEnd : std::uint8_t {
  Closed,     // the transmission window closed itself or was cancelled
  QsoEnded,   // a QSO transmission ended and the window went back to editing
  Limit,      // the time limit came first
  Paused,     // Pause() was called during a step: the clock stands just after it
};

// The engine on a simulated clock, with a port that is open, recording lines
// and speaker and the simulator's host. Ticks come as the timing model says:
// at every 100 ms mark + 2 ms while the engine wants them; the deadlines of a
// fast identification come exactly on time; timed tones move the clock on.
// The engine takes the settings at every action, as the window hands them
// over.
class Simulator {
 public:
  Simulator(settings::KeyerSettings& settings, std::int32_t startMs);
  // On a clock in a zone, on a date, with steps (SimClockSetup).
  Simulator(settings::KeyerSettings& settings, const SimClockSetup& clock);

  // Another output beside the simulated port (a test's recorder), for the
  // rest of the run.
  void AddOutput(hw::IOutput& output) { FOutputs.Add(output); }

  // Log "state NAME" at every change of EngineState.
  void SetLogStates(bool on) { FLogStates = on; }
  // A busy machine: the tick with this number (0 the first of the run) comes
  // lateMs after its mark + guard; the next one then waits for the next mark.
  // Unset, every tick is on time.
  void SetTickLateness(std::function<std::int64_t(std::int64_t tickNumber)> lateMs) {
    FTickLateness = std::move(lateMs);
  }
  // A loaded machine: every tick late by a random 0 .. maxMs ms, the same
  // lateness for the same seed.
  void SetTickJitter(std::int64_t maxMs, std::uint64_t seed);

  // The transmission window shown in a mode, with the engine's set-up for it.
  void OpenTransmit(bool startNow);  // KeyFormMode 0, start now or at StartTime
  void OpenQso();                    // KeyFormMode 4
  void OpenTest();                   // KeyFormMode 3
  // Buttons, pressed at the current simulated time.
  void SendQso(std::string_view text);  // TX with the text line filled in
  void Rx();
  void PushKey();
  void ReleaseKey();
  void Cancel();
  // The lines lost by a failure are held again.
  void OutputsBack();
  // A service read its files again: the settings for the next repeat start.
  void TakeSettingsAtNextStart(const settings::KeyerSettings& settings) { FEngine.TakeSettingsAtNextStart(settings); }

  // Runs ticks until the window closes, a QSO transmission ends, or the clock
  // has run elapsedMs since the start (then the clock stands at that instant).
  SimEnd RunUntil(std::int64_t elapsedMs);
  SimEnd RunFor(std::int64_t ms) { return RunUntil(FClock.ElapsedMs() + ms); }
  // From an event of the step under way: RunUntil returns once the step is
  // done (an observer that must act before the next step, as a live one can).
  void Pause() { FPaused = true; }

  TransmissionState& State() { return FState; }
  settings::RunState& Run() { return FRun; }  // PortOpen false: a port chosen but not held
  SimClock& Clock() { return FClock; }
  SimHost& Host() { return FHost; }
  SimLines& Lines() { return FLines; }
  SimSpeaker& Speaker() { return FSpeaker; }
  const SimEventLog& Log() const { return FLog; }
  // See SimEventLog::StreamTo.
  void StreamLogTo(std::function<void(const SimEvent&)> sink) { FLog.StreamTo(std::move(sink)); }

 private:
  void Activate(settings::KeyFormMode mode);
  void NoteState();  // logs a change of EngineState since the last look

  settings::KeyerSettings& FSettings;
  settings::RunState FRun;
  TransmissionState FState;
  SimClock FClock;
  SimEventLog FLog{FClock};
  SimLines FLines{FLog};
  SimSpeaker FSpeaker{FLog, FClock};
  hw::OutputSet FOutputs{FSpeaker};
  SimHost FHost{FSettings, &FLog};
  KeyingEngine FEngine;
  bool FLogStates = false;
  EngineState FLastState = EngineState::Idle;
  int FQsoEndingsSeen = 0;
  bool FPaused = false;
  std::function<std::int64_t(std::int64_t)> FTickLateness;
  std::int64_t FTicks = 0;
  std::optional<std::int64_t> FNextTickAt;  // the tick awaited, its lateness drawn (elapsed ms)
};

}  // namespace vorel::engine
