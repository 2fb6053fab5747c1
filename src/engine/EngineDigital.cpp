// The digital beacon: a transmission of channel symbols on a period of UTC.
// PTT comes on at the period's boundary on a tick; the first symbol starts
// 1 s later and the last ends TransmissionNs after it, both on deadlines of
// the tick counter, so they fall on their instants whatever the ticks do
// and a step of the time of day moves nothing that is under way.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/TextConv.h"
#include "digital/ChannelSymbols.h"
#include "engine/Captions.h"
#include "engine/DigitalPeriods.h"
#include "engine/KeyingEngine.h"
#include "engine/TimeOps.h"
#include "settings/AudioConfig.h"

namespace vorel::engine {

namespace {

constexpr std::int32_t StartDelayMs = static_cast<std::int32_t>(digital::StartDelayNs / 1'000'000);
// The decoders look for the first symbol within about 2 s of its instant:
// one that would start later than this is left for the next period.
constexpr std::int32_t MaxLateStartMs = 1'000;

// The clock's offset from UTC: what it shows minus UTC's time of day, in
// whole seconds (every zone's offset is), so two readings a millisecond
// apart give the same offset.
std::int32_t OffsetMs(std::int32_t shownMs, std::int64_t utcMs) {
  const std::int32_t face = SubMs(shownMs, utcMs);
  const std::int32_t signedFace = face > DayMs / 2 ? face - DayMs : face;
  const std::int32_t seconds = (std::abs(signedFace) + 500) / 1000;
  return signedFace < 0 ? -seconds * 1000 : seconds * 1000;
}

std::int64_t TransmissionMs(digital::DigitalMode mode) {
  return (digital::TransmissionNs(mode) + 999'999) / 1'000'000;  // rounded up: the last sample is sent whole
}

}  // namespace

std::int32_t KeyingEngine::DigitalEveryNth() const {
  return digital::PeriodsBetweenStarts(FSettings.Digital->Mode, FSettings.RepeatInterval);
}

void KeyingEngine::BeginDigital() {
  FHalted = false;
  FState.TransmissionNumber = 1;
  FState.AlarmCountdown = -1;  // the chime times the end of a Morse text
  if (!DigitalSetUp()) return;
  FState.EngineState = EngineState::DigitalWait;
  AimDigitalStart(std::nullopt);
}

bool KeyingEngine::DigitalSetUp() {
  const settings::DigitalConfig& d = *FSettings.Digital;
  const std::optional<digital::BeaconMessage> message = d.Message();
  if (!message || !d.ChoiceProblem.empty()) {
    // The start checks refuse this; nothing is sent on a message that cannot be.
    FState.EngineState = EngineState::Stopping;
    return false;
  }
  FDigitalSymbols.clear();
  for (const std::uint8_t symbol : digital::ChannelSymbols(d.Mode, *message)) {
    FDigitalSymbols.push_back(static_cast<char>('0' + symbol));
  }
  FSymbolsShown = -1;
  FState.RepeatPending = FSettings.RepeatCount != 1;
  FState.RepeatMinutes = DigitalEveryNth() * digital::PeriodSeconds(d.Mode) / 60;
  FState.TextSeconds = static_cast<std::int32_t>((TransmissionMs(d.Mode) + 999) / 1000);
  FTimers.CaptionClockWanted(false);
  FEvents.CaptionChanged(DigitalCaption(d));
  FEvents.TextChanged(EngineText::Text, FDigitalSymbols);
  FEvents.TextChanged(EngineText::Current, "");
  FEvents.TextChanged(EngineText::Sent, "");
  FEvents.TextChanged(EngineText::Repeat,
                      DigitalRepeatText(d, FSettings.RepeatCount, FState.TransmissionNumber - 1, DigitalEveryNth()));
  return true;
}

KeyingEngine::UtcStep KeyingEngine::StepUtc() const {
  const std::int64_t utcNow = FClock.UtcNowMs();
  const std::int32_t shown = NowMs(FClock);
  // The step stands for an instant a little before the clock's reading (a mark a late tick makes up).
  return {utcNow - SubMs(shown, Now()), OffsetMs(shown, utcNow)};
}

void KeyingEngine::AimDigitalStart(std::optional<std::int64_t> cycleUtcMs) {
  const UtcStep step = StepUtc();
  const std::int64_t stepUtc = step.UtcMs;
  FState.DigitalStartUtcMs = stepUtc;
  FState.DigitalStartMs = AddMs(step.OffsetMs, stepUtc);
  TakeDigitalStart(AlignedStartUtcMs(FSettings.Digital->Mode, DigitalEveryNth(), stepUtc, cycleUtcMs));
}

void KeyingEngine::NextDigitalStart() {
  const std::int64_t step = PeriodMs(FSettings.Digital->Mode) * DigitalEveryNth();
  TakeDigitalStart(FState.DigitalStartUtcMs + step);
}

void KeyingEngine::TakeDigitalStart(std::int64_t candidateUtcMs) {
  const SentStart sent =
      SentStartFrom(FSettings.Digital->Mode, DigitalEveryNth(), candidateUtcMs, FSettings.Digital->SharePercent);
  // The time of day moves with UTC: the offset is the one the start was aimed with.
  const std::int32_t candidateMs = AddMs(FState.DigitalStartMs, candidateUtcMs - FState.DigitalStartUtcMs);
  FState.DigitalStartMs = AddMs(FState.DigitalStartMs, sent.UtcMs - FState.DigitalStartUtcMs);
  FState.DigitalStartUtcMs = sent.UtcMs;
  FState.DigitalListening = sent.Skipped > 0;
  FState.DigitalListenFromMs = SubMs(candidateMs, StartDelayMs);
  FState.StartSeconds = FState.DigitalStartMs / 1000;
}

void KeyingEngine::DigitalWait() {
  FEvents.TextShown(EngineText::Status, true);
  if (FState.RealignRepeat) {
    // Only between transmissions: the symbols under way are never moved.
    FState.RealignRepeat = false;
    AimDigitalStart(FState.DigitalStartUtcMs);
  }
  // In UTC, not on the clock's face: a share may leave days to the next start.
  if (StepUtc().UtcMs < FState.DigitalStartUtcMs - StartDelayMs) return;
  if (FState.LinesLost) {
    SkipDigitalStart();
    return;
  }
  if (FNextSettings && !TakeDigitalSettings()) return;
  // On the tick counter from here: the step's instant and the start's lie on
  // one clock, and a tick late past the start keys at once.
  const std::int32_t aheadMs =
      TimeReached(FState.DigitalStartMs, Now()) ? 0 : MsUntil(FState.DigitalStartMs, Now());
  const std::uint32_t stepTick = FStep ? FStep->TickMs : FClock.TickMs();
  const std::uint32_t keyTick = stepTick + static_cast<std::uint32_t>(aheadMs);
  if (static_cast<std::int32_t>(FClock.TickMs() - keyTick) > MaxLateStartMs) {
    // A stalled machine came back past the start: that period is let pass, never sent off its time.
    SkipDigitalStart();
    return;
  }
  FState.DigitalListening = false;
  SetPtt(true);
  if (FState.LinesLost) return;
  FState.DigitalKeyTick = keyTick;
  FState.DigitalEndTick = FState.DigitalKeyTick + static_cast<std::uint32_t>(TransmissionMs(FSettings.Digital->Mode));
  FState.DigitalEndMs = AddMs(Now(), std::int64_t{aheadMs} + TransmissionMs(FSettings.Digital->Mode));
  FSymbolsShown = -1;
  FEvents.TextChanged(EngineText::Current, "");
  FEvents.TextChanged(EngineText::Sent, "");
  for (EngineText label : {EngineText::Status, EngineText::Current, EngineText::Text, EngineText::Sent}) {
    FEvents.TextShown(label, true);
  }
  FState.EngineState = EngineState::DigitalPtt;
  FTimers.WakeAt(FState.DigitalKeyTick);
}

bool KeyingEngine::TakeDigitalSettings() {
  const digital::DigitalMode mode = FSettings.Digital->Mode;
  const std::int32_t everyNth = DigitalEveryNth();
  TakeNextSettings();
  if (FState.LinesLost || FState.EngineState != EngineState::DigitalWait) return false;
  if (!Digital()) {
    // The Morse mode from this start on.
    FState.StartSeconds = Now() / 1000;
    FState.EngineState = EngineState::WaitNextTransmission;
    return false;
  }
  if (!DigitalSetUp()) return false;
  // Another mode or cycle: its next start. Another share: its choice from this start on.
  if (FSettings.Digital->Mode != mode || DigitalEveryNth() != everyNth) {
    AimDigitalStart(FState.DigitalStartUtcMs);
    return false;
  }
  TakeDigitalStart(FState.DigitalStartUtcMs);
  return StepUtc().UtcMs >= FState.DigitalStartUtcMs - StartDelayMs;
}

void KeyingEngine::SkipDigitalStart() {
  ++FState.TransmissionNumber;
  if (FSettings.RepeatCount > 0 && FState.TransmissionNumber > FSettings.RepeatCount) {
    FState.EngineState = EngineState::Stopping;
    return;
  }
  NextDigitalStart();
}

void KeyingEngine::DigitalPtt() {}  // the status line says when the first symbol comes

void KeyingEngine::DigitalSending() { ShowDigitalProgress(); }

bool KeyingEngine::DigitalDeadlineState() const {
  return FState.EngineState == EngineState::DigitalPtt || FState.EngineState == EngineState::DigitalSending;
}

std::uint32_t KeyingEngine::DigitalDueTick() const {
  return FState.EngineState == EngineState::DigitalPtt ? FState.DigitalKeyTick : FState.DigitalEndTick;
}

void KeyingEngine::DigitalDeadline() {
  // Cancel came meanwhile: nothing more is keyed.
  if (FHalted) return;
  if (FState.EngineState == EngineState::DigitalPtt) {
    SetKey(true);
    if (FState.LinesLost) return;
    FState.EngineState = EngineState::DigitalSending;
    const settings::DigitalConfig& d = *FSettings.Digital;
    const std::optional<digital::BeaconMessage> message = d.Message();
    FEvents.DigitalStarted(std::string(digital::ModeName(d.Mode)) + " " + digital::MessageText(*message) + " at " +
                           settings::FormatCentiHz(d.AudioCentiHz) + " Hz");
    FEvents.CaptionChanged(DigitalSendingCaption(d, core::FormatTimeOfDayMs(Now()), FRun.UtcTimes));
    ShowDigitalProgress();
    FTimers.WakeAt(FState.DigitalEndTick);
    return;
  }
  SetKey(false);
  if (FState.LinesLost) return;
  FEvents.DigitalEnded();
  EndDigitalTransmission();
}

void KeyingEngine::EndDigitalTransmission() {
  ShowDigitalProgress();
  FState.EngineState = EngineState::DigitalEnding;
  if (FSettings.RepeatCount > 0 && FState.TransmissionNumber >= FSettings.RepeatCount) {
    FState.RepeatPending = false;
    return;
  }
  FEvents.TextChanged(EngineText::Repeat, DigitalRepeatText(*FSettings.Digital, FSettings.RepeatCount,
                                                            FState.TransmissionNumber, DigitalEveryNth()));
  ++FState.TransmissionNumber;
  NextDigitalStart();
}

void KeyingEngine::DigitalEnding() {
  // A late tick may make up a mark from before the last symbol's end: PTT falls at the first mark after it.
  const std::uint32_t tick = FStep ? FStep->TickMs : FClock.TickMs();
  if (static_cast<std::int32_t>(tick - FState.DigitalEndTick) < 0) return;
  SetPtt(false);
  if (FState.LinesLost) return;
  FState.EngineState = FState.RepeatPending ? EngineState::DigitalWait : EngineState::Stopping;
}

void KeyingEngine::ShowDigitalProgress() {
  const std::uint32_t now = FStep ? FStep->TickMs : FClock.TickMs();
  const std::int64_t sentMs = static_cast<std::int32_t>(now - FState.DigitalKeyTick);
  const std::int64_t symbolClock = digital::SamplesPerSymbol(FSettings.Digital->Mode);
  const std::int64_t count = static_cast<std::int64_t>(FDigitalSymbols.size());
  const std::int64_t sent = std::clamp<std::int64_t>(sentMs * digital::SymbolClockRate / 1000 / symbolClock, 0, count);
  if (sent == FSymbolsShown) return;
  FSymbolsShown = sent;
  const auto shown = static_cast<std::size_t>(sent);
  FEvents.TextChanged(EngineText::Current, FDigitalSymbols.substr(0, std::min(shown + 1, FDigitalSymbols.size())));
  FEvents.TextChanged(EngineText::Sent, FDigitalSymbols.substr(0, shown));
}

void KeyingEngine::LoseDigitalLines() {
  // The transmission that failed counts as sent; the next starts on its own period.
  if (TextUnderway()) {
    ++FState.TransmissionNumber;
    NextDigitalStart();
  }
  FState.EngineState = EngineState::DigitalWait;
}

}  // namespace vorel::engine
