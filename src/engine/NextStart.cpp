#include "engine/NextStart.h"

#include "engine/DigitalPeriods.h"

namespace vorel::engine {

namespace {

constexpr std::int64_t DayMs = 86'400'000;
constexpr std::int64_t MinuteMs = 60'000;

std::int32_t OfDay(std::int64_t ms) {
  return static_cast<std::int32_t>((ms % DayMs + DayMs) % DayMs);
}

// The synchronisation instant a transmission prepared at baseMs keys its text
// on: the first multiple of the period strictly after it that still leaves
// the start identification's lead.
std::int64_t SyncInstantAfter(std::int64_t baseMs, std::int64_t syncMs, std::int64_t idLeadMs) {
  return ((baseMs + idLeadMs) / syncMs + 1) * syncMs;
}

// The digital beacon's start after the one under way, as the share chooses.
std::int32_t DigitalStartAfter(const TransmissionState& state, const settings::KeyerSettings& s) {
  const digital::DigitalMode mode = s.Digital->Mode;
  const std::int32_t everyNth = digital::PeriodsBetweenStarts(mode, s.RepeatInterval);
  const SentStart next =
      SentStartFrom(mode, everyNth, state.DigitalStartUtcMs + PeriodMs(mode) * everyNth, s.Digital->SharePercent);
  return OfDay(state.DigitalStartMs + (next.UtcMs - state.DigitalStartUtcMs));
}

}  // namespace

std::optional<std::int32_t> NextStartMs(const TransmissionState& state,
                                        const settings::KeyerSettings& s, bool qsoMode) {
  const std::int64_t syncMs = std::int64_t{settings::SyncPeriodMinutes(s.SyncPeriod)} * MinuteMs;
  const std::int64_t startMs = std::int64_t{state.StartSeconds} * 1000;
  const auto repeatFrom = [&](std::int64_t baseMs) -> std::optional<std::int32_t> {
    if (syncMs == 0) return OfDay(baseMs);
    return OfDay(SyncInstantAfter(baseMs, syncMs, state.IdLeadMs));
  };
  const bool repeats = !qsoMode && state.RepeatPending && state.RepeatMinutes > 0;
  const bool moreToCome = s.RepeatCount == 0 || state.TransmissionNumber < s.RepeatCount;
  switch (state.EngineState) {
    case EngineState::WaitStartTime:
      return OfDay(startMs);
    case EngineState::WaitIdStart:
      return OfDay(std::int64_t{state.NextSwitchTime} + state.IdLeadMs);
    case EngineState::WaitSync:
      return state.NextSwitchTime;
    // After the text's bookkeeping StartSeconds holds the next start already;
    // waiting for it, the engine starts there whatever the repeat settings.
    case EngineState::WaitNextTransmission:
      return repeatFrom(startMs);
    case EngineState::StopIdDecision:
      if (!repeats) return std::nullopt;
      return repeatFrom(startMs);
    case EngineState::SendingId:
      if (!repeats) return std::nullopt;
      if (state.StopIdActive) return repeatFrom(startMs);
      if (syncMs != 0) return std::nullopt;  // the start is this transmission's synchronisation
      return moreToCome ? repeatFrom(startMs + state.RepeatMinutes * MinuteMs) : std::nullopt;
    case EngineState::Transmitting:
      if (!repeats || !moreToCome) return std::nullopt;
      return repeatFrom(startMs + state.RepeatMinutes * MinuteMs);
    // Before the text of a synchronised transmission its StartSeconds is
    // still the one it was prepared at; without one it is this start.
    case EngineState::BeginTransmission:
    case EngineState::PrepareFirstElement:
    case EngineState::Starting:
    case EngineState::StartIdDecision:
      if (!repeats || !moreToCome || syncMs != 0) return std::nullopt;
      return repeatFrom(startMs + state.RepeatMinutes * MinuteMs);
    case EngineState::DigitalWait:
      return state.DigitalStartMs;
    case EngineState::DigitalPtt:
    case EngineState::DigitalSending:
      if (!repeats || !moreToCome || !s.DigitalChosen()) return std::nullopt;
      return DigitalStartAfter(state, s);
    // The end's bookkeeping has taken the next start already.
    case EngineState::DigitalEnding:
      if (!state.RepeatPending) return std::nullopt;
      return state.DigitalStartMs;
    case EngineState::Idle:
    case EngineState::Stopping:
    case EngineState::CarrierHoldBegin:
    case EngineState::CarrierHoldWait:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vorel::engine
