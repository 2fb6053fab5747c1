// The engine side of the transmission window's set-ups and buttons, shared by
// the window, vorel-cli and the tests.

#include <string>

#include "core/TextConv.h"
#include "core/Timing.h"
#include "engine/Captions.h"
#include "engine/KeyingEngine.h"
#include "engine/TimeOps.h"
#include "settings/Cycle.h"
#include "settings/ModeConfig.h"

namespace vorel::engine {

namespace {

// "HH:MM:SS" from "HHMMSS"; a shorter text gives shorter parts.
core::Text10 StartTimeTextOf(std::string_view hhmmss) {
  const auto part = [hhmmss](std::size_t at) { return hhmmss.substr(std::min(at, hhmmss.size()), 2); };
  core::Text10 text(part(0));
  text.Append(":");
  text.Append(part(2));
  text.Append(":");
  text.Append(part(4));
  return text;
}

}  // namespace

void KeyingEngine::ResetForActivation(const settings::KeyerSettings& settings) {
  AdoptSettings(settings);
  FState.LinesLost = false;
  FState.LostOutput = "";
  FState.StartIdActive = false;
  FState.StopIdActive = false;
  FState.KeyIsDown = false;
  FState.QskTxPhase = false;
  FState.QskPttRaised = false;
  FState.TestKeyDown = false;
  FState.QskRxTicks = 0;
  FState.QskTxTicks = 0;
  FState.AlarmCountdown = -1;
  FRun.DialogCancelled = false;
  FState.RepeatMinutes = FSettings.RepeatInterval;
  FState.RealignRepeat = false;
  FState.StartTimeSkipped = false;
  NoteClock();
}

void KeyingEngine::AdoptSettings(const settings::KeyerSettings& settings) {
  FSettings = settings::SettingsAsKeyed(settings, FRun.KeyFormMode);
  if (Fskcw()) FSettings.QskMode = 0;  // the carrier is held through the pauses: nothing to listen in
}

void KeyingEngine::SetUpRepeats() {
  const core::Text70& text = FSettings.SelectedTextRef();
  FEvents.TextChanged(EngineText::Text, text.Str() + " ");
  if (FState.RepeatMinutes == 0) FState.RepeatMinutes = settings::CycleSeconds(FSettings) / 60 + 1;
  FState.TextSeconds =
      core::TextDuration(text.View(), FSettings.DotLengthMs, FSettings.KeyGapMs, 0, FSettings.Timing());
  FState.RepeatPending = std::int64_t{FState.RepeatMinutes} * 60 >= FState.TextSeconds;
  FEvents.TextChanged(EngineText::Repeat, RepeatSetupText(FSettings.RepeatCount, FState.RepeatMinutes,
                                                        settings::SyncPeriodMinutes(FSettings.SyncPeriod)));
  FState.TransmissionNumber = 1;
}

void KeyingEngine::SetupTransmit() {
  SetUpRepeats();
  FRun.DialogCancelled = false;
  const core::Text70& text = FSettings.SelectedTextRef();
  FState.TxText = text;
  FState.TxTextCopy = text;
  FState.LastChar = false;
  FState.LastElement = false;

  if (!FRun.StartNow) {
    FState.StartTimeText = StartTimeTextOf(FSettings.StartTime.View());
    FState.StartSeconds = core::TimeTextToSeconds(FState.StartTimeText.View());
    FState.WaitingCaption =
        WaitingCaptionText(FState.StartTimeText.View(), StartsTomorrow(), FRun.UtcTimes);
    FState.EngineState = EngineState::WaitStartTime;
    // No alarm for a delayed start; the element lengths are set when it begins.
    WantTicks(true);
    FTimers.CaptionClockWanted(true);
    return;
  }
  if (Digital()) {
    BeginDigital();
    WantTicks(true);
    return;
  }
  FState.CharIndex = 1;
  FState.ElementPattern = "";
  FState.EngineState = EngineState::BeginTransmission;
  FState.StartingTicks = SettlingTicks;
  SetElementLengths(FSettings.DotLengthMs);
  const std::int32_t now = Now();
  const std::string t = core::FormatTimeOfDayMs(now);
  FState.StartSeconds = now / 1000;
  FTimers.CaptionClockWanted(false);
  FEvents.CaptionChanged(TransmittingCaption(t, FRun.UtcTimes));
  if (FSettings.AlarmSeconds > 0) FState.AlarmCountdown = 0;
  WantTicks(true);
}

void KeyingEngine::SetupQso() {
  FState.EngineState = EngineState::Idle;
  FState.QsoTransmitting = false;
  // One transmission per TX press: never a repeat left over from a cancelled run.
  FState.RepeatPending = false;
  FState.TxText = FSettings.SelectedTextRef();
  FState.TxTextCopy = FState.TxText;
  FState.QsoDotMs = FSettings.DotLengthMs;
  FEvents.CaptionChanged(QsoCaption(FSettings, FState.QsoDotMs));
  FSettings.StartTime = "";
  FEvents.StartTimeCleared();
  FTimers.CaptionClockWanted(true);
}

void KeyingEngine::StartQsoTransmission(std::string_view startTime) {
  FSettings.StartTime = startTime;
  FState.QsoTransmitting = true;
  // The ticks stood still since the last line: a step meanwhile concerns nothing under way.
  NoteClock();
  FState.StartTimeSkipped = false;
  FState.CharIndex = 1;
  FState.ElementPattern = "";
  FEvents.TextChanged(EngineText::Current, "");
  FEvents.TextChanged(EngineText::Sent, "");
  FState.LastChar = false;
  FState.LastElement = false;
  // Each TX is a start of its own: an alarm an earlier line left armed or
  // sounding must not carry over to a delayed start, which has none.
  FState.AlarmCountdown = -1;

  if (core::IsValidStartTime(FSettings.StartTime.View())) {
    FState.EngineState = EngineState::WaitStartTime;
    FState.StartTimeText = StartTimeTextOf(FSettings.StartTime.View());
    FState.StartSeconds = core::TimeTextToSeconds(FState.StartTimeText.View());
    FEvents.TextChanged(EngineText::Text, "transmission will start at " + FState.StartTimeText.Str());
    FEvents.TextShown(EngineText::Text, true);
    WantTicks(true);
    return;
  }
  FTimers.CaptionClockWanted(false);
  FEvents.CaptionChanged(
      QsoKeyingCaption(FSettings, FState.QsoDotMs, core::FormatTimeOfDayMs(Now()), FRun.UtcTimes));
  FState.EngineState = EngineState::BeginTransmission;
  FState.StartingTicks = SettlingTicks;
  FState.TxText = core::TrimSpaces(FState.TxText.View());
  FState.TxTextCopy = FState.TxText;
  FEvents.TextChanged(EngineText::Text, FState.TxText.Str() + " ");
  SetElementLengths(FState.QsoDotMs);
  // The alarm is timed from this text at the QSO dot length, not from an earlier run's.
  FState.TextSeconds =
      core::TextDuration(FState.TxText.View(), FState.QsoDotMs, FSettings.KeyGapMs, 0, FSettings.Timing());
  if (FSettings.AlarmSeconds > 0) FState.AlarmCountdown = 0;
  WantTicks(true);
}

void KeyingEngine::StopQsoTransmission() {
  if (!FState.QsoTransmitting) return;
  StopTransmissionLines();
  FState.EngineState = EngineState::Stopping;
}

void KeyingEngine::SetupTest() {
  FEvents.CaptionChanged("Transmitter test");
  // The count of identifications must end the test, never wait for a repeat
  // of a text cancelled before.
  FState.RepeatPending = false;
}

void KeyingEngine::PushTestKey() {
  if (FState.TestKeyDown) return;
  FState.TestKeyDown = true;
  NoteClock();
  KeyWithSidetone(true);
  // Ticks while the carrier is held, with or without identifications: each
  // asks the lines whether they still hold it.
  WantTicks(true);
  if (!FSettings.StopId.Enabled) return;
  FState.IdRepeatsLeft = FSettings.RepeatCount > 0 ? FSettings.RepeatCount : -1;
  FState.EngineState = EngineState::CarrierHoldBegin;
}

void KeyingEngine::ReleaseTestKey() {
  if (!FState.TestKeyDown) return;
  // Any periodic identification stops where it is, a fast one too.
  if (FSettings.StopId.Enabled) FHalted = true;
  WantTicks(false);
  FState.TestKeyDown = false;
  KeyWithSidetone(false);
}

void KeyingEngine::SwitchOff() {
  FHalted = true;
  // Off whether or not a port is open: a parallel port's lines switch even
  // when it is not held, and off is harmless everywhere else. The speaker goes
  // off whatever the settings say, so no tone outlives Cancel.
  FKeyHeld = FPttHeld = FTransmitHeld = false;
  Check(FLines.SwitchOffAll());
}

}  // namespace vorel::engine
