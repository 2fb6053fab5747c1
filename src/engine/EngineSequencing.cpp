// Start, synchronisation, repeat and stop around the text.

#include <algorithm>
#include <limits>

#include "core/TextConv.h"
#include "core/Timing.h"
#include "engine/Captions.h"
#include "engine/KeyingEngine.h"
#include "engine/TimeOps.h"

namespace vorel::engine {

namespace {

constexpr std::int32_t SecondsPerDay = DayMs / 1000;

std::int32_t Saturated(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void KeyingEngine::SetElementLengths(std::int32_t dotLengthMs) {
  // Saturated, so that no dot length from a settings file can overflow.
  const std::int64_t d = dotLengthMs;
  FState.DotPeriodMs = Saturated(2 * d);
  FState.DashPeriodMs = Saturated((FSettings.ModeVariant + 1) * d);
  FState.QrssGapMs = dotLengthMs;
  FState.DfcwElementMs = dotLengthMs;
}

void KeyingEngine::WaitStartTime() {
  // The status line says what is awaited; a run that ended before hid it.
  FEvents.TextShown(EngineText::Status, true);
  // Past midnight a start that was tomorrow's is today's.
  if (!QsoMode()) {
    FState.WaitingCaption = WaitingCaptionText(FState.StartTimeText.View(), StartsTomorrow(), FRun.UtcTimes);
  }
  // Whole seconds compared as text: every second has ten ticks.
  const std::string started = core::FormatTimeOfDayMs(Now());
  if (started != FState.StartTimeText.View() && !FState.StartTimeSkipped) return;
  FState.StartTimeSkipped = false;
  FTimers.CaptionClockWanted(false);
  FState.CharIndex = 1;
  FState.ElementPattern = "";
  if (QsoMode()) {
    const std::string_view text = core::TrimSpaces(FState.TxText.View());
    FEvents.CaptionChanged(QsoKeyingCaption(FSettings, FState.QsoDotMs, started, FRun.UtcTimes));
    FEvents.TextChanged(EngineText::Text, std::string(text) + " ");
    FEvents.TextChanged(EngineText::Sent, "");
    FState.TextSeconds = core::TextDuration(text, FState.QsoDotMs, FSettings.KeyGapMs, 0, FSettings.Timing());
  } else {
    FEvents.CaptionChanged(TransmittingCaption(started, FRun.UtcTimes));
  }
  SetElementLengths(QsoMode() ? FState.QsoDotMs : FSettings.DotLengthMs);
  FState.EngineState = EngineState::BeginTransmission;
  FState.StartingTicks = SettlingTicks;
}

void KeyingEngine::BeginTransmission() {
  // A QSO line is Morse whatever the beacon sends.
  if (Digital() && !QsoMode()) {
    BeginDigital();
    return;
  }
  if (!SyncEnabled()) {
    TransmitterOn(true);
    FState.EngineState = EngineState::PrepareFirstElement;
    return;
  }
  FState.SyncMs = settings::SyncPeriodMinutes(FSettings.SyncPeriod) * 60'000;
  // Switch on early enough for the start identification to end before the instant.
  const settings::IdMessage& id = FSettings.StartId;
  FState.IdLeadMs = id.Enabled ? (core::TextDuration(id.Text.View(), 0, 0, id.Wpm, FSettings.Timing()) + 5) * 1200 : 2000;
  AimAtIdStart();
  FState.EngineState = EngineState::WaitIdStart;
}

void KeyingEngine::AimAtIdStart() {
  FState.NextSwitchTime = SubMs(NextMultipleMs(FState.SyncMs, Now()), FState.IdLeadMs);
  while (TimeReached(FState.NextSwitchTime, Now())) FState.NextSwitchTime = AddMs(FState.NextSwitchTime, FState.SyncMs);
}

void KeyingEngine::WaitIdStart() {
  FEvents.TextShown(EngineText::Status, true);
  if (!TimeReached(FState.NextSwitchTime, Now())) return;
  TransmitterOn(true);
  FState.EngineState = EngineState::PrepareFirstElement;
}

void KeyingEngine::PrepareFirstElement() {
  // DFCW: the first element's frequency is selected before anything is keyed.
  if (FSettings.DfcwMode) SetDfcwLineFor(FirstSymbolAt(NextPatternIndex(1)));
  for (EngineText label : {EngineText::Status, EngineText::Current, EngineText::Text, EngineText::Sent}) {
    FEvents.TextShown(label, true);
  }
  FState.EngineState = EngineState::Starting;
}

void KeyingEngine::Starting() {
  if (FState.StartingTicks == 0) FState.EngineState = EngineState::StartIdDecision;
  else --FState.StartingTicks;
}

void KeyingEngine::WaitSync() {
  // Going over on the last tick before the instant lets the first element
  // start on the tick just after it, on time, rather than one tick late.
  if (!TimeReached(FState.NextSwitchTime, NextTickMark(Now()))) return;
  if (FRun.KeyFormMode == settings::KeyFormMode::Transmit) FState.StartSeconds = FState.NextSwitchTime / 1000;
  // NextSwitchTime stays on the instant: the first element's boundary.
  EnterTransmitting();
}

void KeyingEngine::EnterTransmitting() {
  FState.EngineState = EngineState::Transmitting;
  FixAlarmTime();
}

void KeyingEngine::EndOfTextBookkeeping() {
  FState.EngineState = EngineState::StopIdDecision;
  if (QsoMode()) return;
  if (FSettings.RepeatCount > 0 && FState.TransmissionNumber == FSettings.RepeatCount) {
    FState.RepeatPending = false;
    return;
  }
  FEvents.TextChanged(EngineText::Repeat,
                     RepeatDoneText(FSettings.RepeatCount, FState.TransmissionNumber, FState.RepeatMinutes,
                                    settings::SyncPeriodMinutes(FSettings.SyncPeriod)));
  ++FState.TransmissionNumber;
  if (FState.RepeatPending && FState.RepeatMinutes > 0) {
    // Whole intervals from the first start, never re-read from the clock.
    const std::int64_t next = std::int64_t{FState.StartSeconds} + std::int64_t{FState.RepeatMinutes} * 60;
    FState.StartSeconds = static_cast<std::int32_t>(next % SecondsPerDay);
  }
}

void KeyingEngine::WaitNextTransmission() {
  if (FState.RealignRepeat) {
    // Only now, between two texts: a text under way is never cut to re-align.
    FState.RealignRepeat = false;
    RealignNextStart();
  }
  if (!TimeReached(SecondsOfDayMs(FState.StartSeconds), Now())) return;
  if (FState.LinesLost) {
    // Still no lines at the start: this repeat is skipped, never sent late.
    const std::int64_t next = std::int64_t{FState.StartSeconds} + std::int64_t{FState.RepeatMinutes} * 60;
    FState.StartSeconds = static_cast<std::int32_t>(next % SecondsPerDay);
    ++FState.TransmissionNumber;
    if (FSettings.RepeatCount > 0 && FState.TransmissionNumber > FSettings.RepeatCount) {
      FState.EngineState = EngineState::Stopping;
    }
    return;
  }
  if (FNextSettings) {
    TakeNextSettings();
    // The outputs could not take the new settings: the failure decides what follows.
    if (FState.LinesLost || FState.EngineState != EngineState::WaitNextTransmission) return;
    if (Digital()) {
      // The digital beacon from this start on, on its own periods.
      const std::int32_t number = FState.TransmissionNumber;
      BeginDigital();
      FState.TransmissionNumber = number;
      return;
    }
  }
  FState.TxText = FState.TxTextCopy;
  FState.LastElement = false;
  FState.LastChar = false;
  FState.ElementPattern = "";
  if (SyncEnabled()) {
    FState.EngineState = EngineState::BeginTransmission;
    return;
  }
  // A repeat has no settling phase: the transmitter was on a moment ago.
  TransmitterOn(true);
  FState.EngineState = EngineState::StartIdDecision;
}

void KeyingEngine::Stopping() {
  TransmitterOn(false);
  WantTicks(false);
  FTimers.CaptionClockWanted(true);
  FEvents.EditAllowed(true);
  if (QsoMode()) {
    FState.EngineState = EngineState::Idle;
    FState.QsoTransmitting = false;
    FSettings.StartTime = "";
    FEvents.StartTimeCleared();
    FEvents.TextChanged(EngineText::Text, "");
  } else {
    FState.CloseAllowed = true;
  }
  for (EngineText label : {EngineText::Status, EngineText::Text, EngineText::Current, EngineText::Sent}) {
    FEvents.TextShown(label, false);
  }
  if (QsoMode()) FEvents.QsoLineEnded();
  else FEvents.TransmissionEnded();
}

}  // namespace vorel::engine
