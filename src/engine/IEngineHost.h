#pragma once

#include <cstdint>
#include <string_view>

#include "hw/LineResult.h"
#include "settings/KeyerSettings.h"

namespace vorel::engine {

// The texts of the progress display that the engine keeps up to date.
enum class EngineText : std::uint8_t {
  Text,     // the text being sent, whole
  Current,  // the text up to the character being sent
  Sent,     // the characters already sent
  Status,   // the status line: the time of day and what happens
  Repeat,   // the repeat line
};

// When the engine wants to run. The runtime it lives in keeps a tick source
// and a one-shot timer for it; the simulator keeps a virtual clock.
class IEngineTimers {
 public:
  virtual ~IEngineTimers() = default;
  // A step (KeyTimerTimer) just after every 100 ms mark, or none.
  virtual void TicksWanted(bool on) = 0;
  // One call of DeadlineReached once the clock's tick counter (TickMs) reaches
  // tickMs; a later WakeAt replaces it. Fast identifications key on these.
  virtual void WakeAt(std::uint32_t tickMs) = 0;
  // The caption shows the running clock (a wait), or a fixed text.
  virtual void CaptionClockWanted(bool on) = 0;
};

// What the engine tells whoever shows it (the transmission window, vorel-cli,
// a test): what happened, never which control to change.
class IEngineEvents {
 public:
  virtual ~IEngineEvents() = default;
  virtual void CaptionChanged(std::string_view caption) = 0;
  virtual void TextChanged(EngineText text, std::string_view value) = 0;
  virtual void TextShown(EngineText text, bool shown) = 0;
  // The QSO line may be edited again.
  virtual void EditAllowed(bool allowed) = 0;
  // The transmission has ended (CloseAllowed is already true).
  virtual void TransmissionEnded() = 0;
  // A QSO transmission has ended; the next one may be sent.
  virtual void QsoLineEnded() = 0;
  // The QSO start time has served its transmission, or QSO mode began: the
  // user's StartTime is empty from now on.
  virtual void StartTimeCleared() = 0;
  // A switch of the tone failed; keying goes on.
  virtual void OutputFailed(const hw::LineResult& failure) = 0;
  // A switch of a line failed: everything was switched off once more and
  // nothing more is keyed. message: "COM1 lost at 03:12:44: Input/output
  // error". waitsForThem: a beacon of repeats waits for the lines to come back
  // (OutputsBack) and goes on at its next start; otherwise the transmission
  // has ended.
  virtual void LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) = 0;
  // The lost lines are back; the transmission goes on at its next start.
  virtual void LinesBack() = 0;
  // The time of day jumped by deltaMs (NTP, a hand change, a change of the
  // UTC offset); the text being sent keeps its element lengths and what is
  // aligned to the time of day is aligned again.
  virtual void ClockStepped(std::int64_t /*deltaMs*/) {}
  // The work of one state is done: a tick's, one of a mark a late tick makes
  // up, or a deadline's (a simulator logs the state there).
  virtual void StateWorked() {}
  // Settings handed over with TakeSettingsAtNextStart are in force from the
  // repeat that begins now; the lines are off.
  virtual void SettingsTaken([[maybe_unused]] const settings::KeyerSettings& settings) {}
  // The digital beacon's first symbol sounds from now on: what is sent,
  // "FST4W-300 G4ABC IO91 37 at 1500.00 Hz".
  virtual void DigitalStarted(std::string_view /*what*/) {}
  // Its last symbol has ended.
  virtual void DigitalEnded() {}
};

}  // namespace vorel::engine
