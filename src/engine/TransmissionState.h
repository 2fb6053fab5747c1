#pragma once

#include <cstdint>
#include <string_view>

#include "core/BoundedText.h"

namespace vorel::engine {

// The engine's states. The numbers are fixed: the status line and the state
// log are keyed by them.
enum class EngineState : std::uint8_t {
  Idle = 0,
  WaitStartTime = 1,
  Transmitting = 2,
  Stopping = 3,
  Starting = 4,
  WaitNextTransmission = 5,
  StartIdDecision = 6,
  StopIdDecision = 7,
  SendingId = 8,
  BeginTransmission = 9,
  WaitIdStart = 10,
  WaitSync = 11,
  PrepareFirstElement = 12,
  CarrierHoldBegin = 13,
  CarrierHoldWait = 14,
  DigitalWait = 15,     // the digital beacon waits for its period
  DigitalPtt = 16,      // PTT on at the period's boundary, the first symbol 1 s after it
  DigitalSending = 17,  // the symbols sound
  DigitalEnding = 18,   // the last symbol has ended: PTT off, then the next period or the end
};

// The name of a state as written in code ("WaitSync"); "?" for a number
// outside the table.
std::string_view EngineStateName(EngineState state);

// The transmission state record: one instance, handed by reference to the
// engine and to the transmission window. Times of day are ms since midnight.
struct TransmissionState {
  // Engine control and the text.
  engine::EngineState EngineState = engine::EngineState::Idle;
  std::uint8_t StartingTicks = 0;
  core::Text70 TxText;
  core::Text70 TxTextCopy;      // put back into TxText before each repeat
  std::uint16_t CharIndex = 0;  // 1-based, next character to load; length + 2 ends the text
  core::Text10 ElementPattern;  // symbols of the current character not yet started
  bool LastChar = false;
  bool LastElement = false;
  std::int32_t NextSwitchTime = 0;  // next element boundary, or the instant a wait aims at
  bool KeyIsDown = false;
  bool GapOmitted = false;
  std::int32_t DotPeriodMs = 0;    // QRSS: 2 D
  std::int32_t DashPeriodMs = 0;   // QRSS: (ModeVariant + 1) D
  std::int32_t QrssGapMs = 0;      // QRSS key-up lead: D
  std::int32_t DfcwElementMs = 0;  // DFCW: D

  // Transmissions, repeats and synchronisation.
  std::int32_t StartSeconds = 0;  // start of the current or next transmission, s since midnight
  core::Text10 StartTimeText;     // HH:MM:SS of a delayed start
  std::int32_t TextSeconds = 0;
  std::int32_t RepeatMinutes = 0;
  bool RepeatPending = false;
  std::int32_t TransmissionNumber = 0;
  std::int32_t SyncMs = 0;
  std::int32_t IdLeadMs = 0;
  // The time of day stepped since the last start: the next start is taken
  // on the cycle of the new time of day.
  bool RealignRepeat = false;
  // A step of the clock skipped the start time of a delayed start: it starts at once.
  bool StartTimeSkipped = false;

  // Alarm: -1 off, 0 armed, 30..2 sounding (ticks), 1 done.
  std::int32_t AlarmTime = 0;
  std::int32_t AlarmCountdown = -1;

  // Identifications.
  bool StartIdActive = false;
  bool StopIdActive = false;
  core::Text70 IdText;
  std::uint16_t IdCharIndex = 0;
  core::Text10 IdPattern;
  std::uint8_t IdTickCount = 0;
  std::uint8_t IdDotTicks = 0;
  std::uint8_t IdDashTicks = 0;
  std::uint8_t IdKeyUpTick = 0;
  std::uint8_t IdPauseTicks = 0;
  // A fast identification, keyed on deadlines of the tick counter counted from its start.
  std::uint32_t FastIdStartTick = 0;
  std::int64_t FastIdAtMs = 0;   // the next deadline, ms after the start
  std::size_t FastIdChar = 0;    // 0-based, in IdText
  std::size_t FastIdSymbol = 0;  // in the character's pattern
  bool FastIdKeyed = false;      // the element is keyed; its key-up is next

  // QSK.
  std::uint8_t QskRxTicks = 0;
  std::uint8_t QskTxTicks = 0;
  bool QskTxPhase = false;
  bool QskPttRaised = false;

  // Held test carrier.
  bool TestKeyDown = false;
  std::int32_t IdRepeatsLeft = 0;  // -1 endless
  std::int32_t IdIntervalMs = 0;
  std::int32_t NextIdTime = 0;

  // The digital beacon's current or next transmission: its first symbol as
  // a time of day and in UTC (ms since 1970-01-01), and once PTT is on, the
  // first symbol and the end on the tick counter. Listening: the share
  // leaves this period to other stations.
  std::int32_t DigitalStartMs = 0;
  std::int64_t DigitalStartUtcMs = 0;
  std::uint32_t DigitalKeyTick = 0;
  std::uint32_t DigitalEndTick = 0;
  std::int32_t DigitalEndMs = 0;  // the last symbol's end as the clock shows it, moved with its steps
  bool DigitalListening = false;
  std::int32_t DigitalListenFromMs = 0;  // the boundary of the first period left to listen

  // A line failed: nothing is keyed until it is back (LostOutput names it).
  bool LinesLost = false;
  core::Text70 LostOutput;

  // Window flags kept beside the record.
  bool CloseAllowed = false;
  bool QsoTransmitting = false;
  std::int32_t QsoDotMs = 0;
  core::Text255 WaitingCaption;
  bool SavedDfcwMode = false;
  std::uint8_t SavedModeVariant = 0;

  friend bool operator==(const TransmissionState&, const TransmissionState&) = default;
};

}  // namespace vorel::engine
