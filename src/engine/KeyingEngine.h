#pragma once

// Public face of the keying engine. The engine owns no thread: the window (or
// the CLI, or a test) calls KeyTimerTimer() on every 100 ms tick while the
// engine's KeyTimer is enabled, and the set-up functions below from its handlers.

#include "engine/IEngineHost.h"
#include "engine/TransmissionState.h"
#include "hw/IClock.h"
#include "hw/IKeyLines.h"
#include "hw/ISpeaker.h"
#include "settings/KeyerSettings.h"

namespace vorel::engine {

class KeyingEngine {
 public:
  KeyingEngine(settings::KeyerSettings& settings, settings::RunState& run, TransmissionState& state,
               hw::IClock& clock, hw::IKeyLines& lines, hw::ISpeaker& speaker, IEngineHost& host);

  // One tick: status line, then the work of the current EngineState.
  void KeyTimerTimer();

  // Engine side of the transmission window's activation, every mode:
  // clears the per-showing flags and counters and takes RepeatMinutes.
  void ResetForActivation();
  // Transmit mode: prepares a start now (StartNow) or at StartTime, fills the
  // caption, the repeat label, the grey text, and enables the timers.
  void SetupTransmit();
  // QSO mode set-up (engine side) and one QSO transmission of TxText at QsoDotMs,
  // now or at StartTime when it is a valid HHMMSS.
  void SetupQso();
  void StartQsoTransmission();
  void StopQsoTransmission();  // RX: key and tone off now, PTT at the next tick
  // Transmitter test: set-up, and the key held with the periodic stop ID.
  void SetupTest();
  void PushTestKey();
  void ReleaseTestKey();

  // Cancel: key off, tone off, PTT/DFCW off; a blocking identification that
  // is running keys nothing more.
  void SwitchOff();
};

}  // namespace vorel::engine
