#pragma once

// The keying engine: a state machine stepped by KeyTimerTimer() on every
// 100 ms tick while it wants ticks, and by DeadlineReached() at the element
// deadlines of a fast identification. It owns no thread and no timer: the
// transmitter runtime (or the simulator) steps it and keeps its timers, and it
// tells its events to whoever shows them. It works on its own copy of the
// settings, taken when the window is activated and at each start.
//
//   transmit, start later     WaitStartTime ----.
//   transmit / QSO, start now ------------------+--> BeginTransmission
//                                                     |            |
//                               (no sync) PTT on      |            | (sync)
//                                                     |       WaitIdStart -- PTT on
//                                                     v            |
//                                          PrepareFirstElement <---'
//                                                     |
//                                              Starting (11 ticks)
//                                                     |
//   WaitNextTransmission --(no sync) PTT on--> StartIdDecision --> SendingId
//        ^          |                                 |   (start ID)  |
//        |          '--(sync)--> BeginTransmission    |               |
//        |                                            v               v
//        |                              Transmitting (or WaitSync first)
//        |                                            |
//        |                                     end of the text
//        |                                            v
//        '----------- PTT off ------------ StopIdDecision --> SendingId (stop ID)
//                                                     |               |
//                                                     v               v
//                                                 Stopping --> window closes / QSO idle
//
//   held test carrier: CarrierHoldBegin --> CarrierHoldWait --> StopIdDecision
//                      ^---------- key down again after the stop ID --'
//
//   digital beacon: BeginTransmission --> DigitalWait --(boundary: PTT on)--> DigitalPtt
//                                          ^                                    | deadline: key on,
//                                          |                                    v the first symbol
//                                          '--- PTT off --- DigitalEnding <-- DigitalSending
//                                                (or Stopping)   deadline: key off after the last symbol

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Ticks.h"
#include "engine/IEngineHost.h"
#include "engine/TimeOps.h"
#include "engine/TransmissionState.h"
#include "hw/IClock.h"
#include "hw/IKeyLines.h"
#include "hw/ISpeaker.h"
#include "hw/LineResult.h"
#include "settings/KeyerSettings.h"

namespace vorel::engine {

class KeyingEngine {
 public:
  KeyingEngine(settings::RunState& run, TransmissionState& state, hw::IClock& clock, hw::IKeyLines& lines,
               hw::ISpeaker& speaker, IEngineTimers& timers, IEngineEvents& events);

  // One tick: status line, then the work of the current EngineState. The
  // work is that of every 100 ms mark passed since the last tick, each done
  // as at its mark + guard, so a late or skipped tick moves no later edge.
  void KeyTimerTimer();
  // The deadline asked for with WakeAt has come: the next element of a fast identification.
  void DeadlineReached();

  // Engine side of the transmission window's activation, every mode: takes
  // the settings for this showing, clears the identification, QSK, test-key
  // and alarm flags and DialogCancelled, and takes RepeatMinutes from RepeatInterval.
  void ResetForActivation(const settings::KeyerSettings& settings);
  // Transmit mode: the grey text, the repeat label, the start now (StartNow)
  // or at StartTime with its caption, an armed alarm for a start now; enables
  // KeyTimer, and ShowTimer for a delayed start.
  void SetupTransmit();
  // QSO mode: Idle, the selected text as TxText, QsoDotMs from DotLengthMs,
  // the QSO caption, StartTime emptied, no repeat pending; enables ShowTimer.
  void SetupQso();
  // TX with TxText filled in: one transmission at QsoDotMs, now or at
  // startTime when it is a valid HHMMSS.
  void StartQsoTransmission(std::string_view startTime);
  // RX: key and tone off now, PTT at the next tick; nothing when no QSO transmission runs.
  void StopQsoTransmission();
  // Transmitter test: its caption, no repeat pending; no timer runs.
  void SetupTest();
  // Push key: holds the key and the sidetone; with StopId enabled, the stop
  // identification every RepeatInterval minutes (at least one), RepeatCount
  // times (0: endless). A second push changes nothing.
  void PushTestKey();
  // Release key: key and sidetone off, a periodic identification stops where
  // it is; nothing without a push.
  void ReleaseTestKey();

  // Cancel: key off, tone off, PTT/DFCW off; a blocking identification that
  // is running keys nothing more.
  void SwitchOff();
  // The lines lost by a failure are held again: the beacon goes on at its next start.
  void OutputsBack();
  // The lines failed outside a switch of the engine's own (a watchdog switched them off).
  void OutputsFailed(const hw::LineResult& failure) { LoseLines(failure); }
  bool LinesLost() const { return FState.LinesLost; }

  // New settings (a service re-read its files): kept until the next repeat
  // begins and taken there, between texts, never in the middle of one. A
  // later call replaces one not yet taken.
  void TakeSettingsAtNextStart(const settings::KeyerSettings& settings);
  bool SettingsWaiting() const { return FNextSettings.has_value(); }
  // Keys from now on as other does: its settings, those it takes at the next
  // repeat start, and its halt (a copy that
  // runs ahead of it on a simulated clock, with a copy of its state). The
  // watch of the clock is not copied: the copy's clock is its own.
  void CopyKeyingOf(const KeyingEngine& other) {
    FSettings = other.FSettings;
    FNextSettings = other.FNextSettings;
    FHalted = other.FHalted;
  }

  // The symbol that follows the element just started: the rest of the current
  // pattern, else the first symbol of the next character that has one, else " ".
  char PeekNextSymbol() const;

 private:
  // One function per state, grouped by concern in the Engine*.cpp files.
  // Sequencing.
  void WaitStartTime();
  void BeginTransmission();
  void WaitIdStart();
  void PrepareFirstElement();
  void Starting();
  void WaitSync();
  void WaitNextTransmission();
  void Stopping();
  void TakeNextSettings();  // at a repeat start: the settings handed over become the run's
  // The settings a run goes out with; FSKCW holds its carrier through the pauses, so no QSK.
  void AdoptSettings(const settings::KeyerSettings& settings);
  // The chosen text and its repeats as a start sets them up: its label, its
  // length, the interval (one cycle when none is set), the repeat label, the
  // count from one.
  void SetUpRepeats();
  void EndOfTextBookkeeping();
  void EnterTransmitting();  // every entry into Transmitting: fixes an armed alarm
  void SetElementLengths(std::int32_t dotLengthMs);
  // Elements.
  void Transmitting();
  void LoadNextCharacter();
  void StartElement(char symbol);
  void StartQrssElement(char symbol);
  void StartDfcwElement(char symbol);
  void QrssKeyUpCheck();
  void DfcwKeyUpCheck();
  void PresetDfcwLine();
  void SetDfcwLineFor(char symbol);
  void EndOfText();
  // FSKCW (EngineFskcw.cpp): QRSS timing, the key line held from the first
  // element to the end of the text, the PTT/DFCW line shifting while the
  // Morse key is up (FskNormal; reversed: while it is down).
  bool Fskcw() const { return FSettings.Fskcw(); }
  // QRSS keys the transmitter's PTT around the text; DFCW and FSKCW use the line for the frequency.
  bool PttAroundText() const { return !FSettings.DfcwMode && !Fskcw(); }
  // The transmitter on from the start of a transmission to its end: QRSS's
  // PTT; in DFCW and FSKCW the outputs' own transmit line (a PTT line beside the sound card).
  void TransmitterOn(bool on);
  void StartFskcwElement(char symbol);
  void FskcwKeyUpCheck();
  void FskcwMark(bool on);  // the Morse key down (mark) or up (space), the carrier held
  void EndFskcwText();
  void ShowCharacterProgress(std::size_t index);
  // Index of the first character from `from` on that has a pattern (length + 1: none).
  std::size_t NextPatternIndex(std::size_t from) const;
  char FirstSymbolAt(std::size_t index) const;  // " " outside the text
  // The digital beacon (EngineDigital.cpp): the periods of UTC, PTT at the
  // boundary, the symbols from 1 s after it between two deadlines of the
  // tick counter, so a step of the clock moves nothing under way; the key
  // stands for "the symbols sound" (the sound card sounds them).
  bool Digital() const { return FSettings.DigitalChosen(); }
  bool DigitalDeadlineState() const;
  void BeginDigital();
  // The symbols, the caption and the repeat label of the beacon the settings
  // hold; false, and Stopping, when it has no message to send.
  bool DigitalSetUp();
  // Settings handed over, at a start's boundary: true when this start still goes out.
  bool TakeDigitalSettings();
  void DigitalWait();
  void DigitalPtt();
  void DigitalSending();
  void DigitalEnding();
  void DigitalDeadline();
  std::uint32_t DigitalDueTick() const;
  std::int32_t DigitalEveryNth() const;
  // The next start on the cycle through cycleUtcMs (none: a new cycle from
  // it), on the clock as it reads now, and the share's choice from there.
  void AimDigitalStart(std::optional<std::int64_t> cycleUtcMs);
  // UTC at the instant the step stands for, and the clock's offset from UTC.
  struct UtcStep {
    std::int64_t UtcMs = 0;
    std::int32_t OffsetMs = 0;
  };
  UtcStep StepUtc() const;
  // The start after the current one, on its cycle, as the share chooses.
  void NextDigitalStart();
  void TakeDigitalStart(std::int64_t candidateUtcMs);
  void SkipDigitalStart();  // a start lost lines or a stall let pass: counted, never sent late
  void EndDigitalTransmission();
  void ShowDigitalProgress();
  void LoseDigitalLines();
  // Identification.
  void StartIdDecision();
  void StopIdDecision();
  void SendingId();
  void PrepareId(const settings::IdMessage& id);
  bool IdFinished() const;
  void IdTick();
  void FinishId();
  void BeginFastId();
  void FastIdStep();  // keys what is due now and asks for the next deadline
  void EndFastId();
  void FastIdDeadline();  // DeadlineReached's work, at the deadline's instant
  void CarrierHoldBegin();
  void CarrierHoldWait();
  // QSK.
  std::int64_t QskLengthened(std::int32_t periodMs) const;
  void QskScheduleAtKeyUp();
  void QskScheduleAfterSpace();
  void QskStartTxPhase();
  void QskTransmitDelayStep();
  void QskReceiveCountdown();
  // Alarm.
  void FixAlarmTime();
  void AlarmStep();
  // Ticks (EngineTicks.cpp).
  // The instant a step of the engine stands for: the time of day and the
  // tick counter at a tick's mark + guard, or at a deadline.
  struct StepInstant {
    std::int32_t WallMs = 0;
    std::uint32_t TickMs = 0;
  };
  StepInstant ClockNow() const;  // both readings within one millisecond
  static StepInstant LatestMark(StepInstant at);  // the last mark + guard at or before at
  // The work of the current state as at `at`; the status line only for the
  // step of the tick itself, not for the marks it makes up.
  void StepAt(StepInstant at, bool showStatus);
  void StateWork();
  void WantTicks(bool on);
  // A line held on is asked after every step whether it still is.
  void CheckHeldLines();
  // Clock steps.
  void NoteClock();  // the clock's readings become the reference; nothing is judged
  // At every step of the engine: a jump of the time of day against the tick
  // counter beyond StepThresholdMs is a step of the clock; true when one was followed.
  bool WatchClock();
  void FollowClockStep(std::int64_t deltaMs);
  void AimAtIdStart();      // the start identification's lead before the next synchronisation instant
  void RealignNextStart();  // the pending repeat onto its cycle on the clock as it reads now
  // Status line and shared readings.
  void UpdateStatusLine();
  // Where a repeat waiting for its start begins keying: its synchronisation instant when it has one.
  std::int32_t NextTransmissionMs() const;
  std::int32_t Now() const;
  bool SyncEnabled() const;
  // A start time already past today waits for tomorrow: the user is told so.
  bool StartsTomorrow() const;
  bool QsoMode() const;
  std::uint8_t IdWpm() const;
  void StopTransmissionLines();  // key off and tone off, as Cancel and RX do
  // The key line with the sidetone following it (when a sidetone is set).
  void KeyWithSidetone(bool on);
  // A failed switch of a line stops the keying; of the tone, it is only told.
  void Check(const hw::LineResult& result);
  void CheckTone(const hw::LineResult& result);
  void LoseLines(const hw::LineResult& failure);
  bool TextUnderway() const;  // a text has begun and its end is not counted yet
  // The lines and the tone as the engine switches them; after a lost line
  // nothing is switched on again until the lines are back.
  void SetKey(bool on);
  void SetPtt(bool on);
  void ToneOn(std::uint16_t frequencyHz);

  // Slewing and the rounding of two clocks stay below this; a larger jump is a step.
  static constexpr std::int32_t StepThresholdMs = 50;
  // StartingTicks of a start: the transmitter settles for 11 ticks.
  static constexpr std::uint8_t SettlingTicks = 10;
  // Marks made up after a late tick, at most a day of them (a fraction of a
  // second of work): a process stopped for hours goes on with its cycle.
  // After a longer stop the tick stands for itself alone.
  static constexpr std::int64_t MaxMarksMadeUp = DayMs / core::TickIntervalMs;

  settings::KeyerSettings FSettings;  // the run's own copy
  std::optional<settings::KeyerSettings> FNextSettings;  // taken at the next repeat start
  settings::RunState& FRun;
  TransmissionState& FState;
  hw::IClock& FClock;
  hw::IKeyLines& FLines;
  hw::ISpeaker& FSpeaker;
  IEngineTimers& FTimers;
  IEngineEvents& FEvents;
  // Cancel, "Release key" or a lost line came while a fast identification
  // was keyed: the sender keys nothing more and resumes nothing.
  bool FHalted = false;
  std::int32_t FStatusSecond = -1;  // the second of the time of day the status line last showed
  // The readings of the clock at the last step, to tell a step of the time of day.
  bool FClockNoted = false;
  std::int32_t FLastWallMs = 0;
  std::uint32_t FLastTickMs = 0;
  // The step under way stands for this instant; Now() reads it, not the clock.
  std::optional<StepInstant> FStep;
  // The tick counter at the mark + guard of the last mark stepped, while ticks are wanted.
  std::optional<std::uint32_t> FLastMarkTick;
  bool FTicksStopped = false;  // a step of this tick stopped the ticks
  // What the engine switched on and has not switched off: asked at every step.
  bool FKeyHeld = false;
  bool FPttHeld = false;
  bool FTransmitHeld = false;
  // The digital beacon's channel symbols as digits, and how many of them the progress shows.
  std::string FDigitalSymbols;
  std::int64_t FSymbolsShown = -1;
};

}  // namespace vorel::engine
