/*
 * Keeps what the engine asks for as plain values and works out from them when the next step is
 * due. DeadlineAt and NextStep only look at the pending wake, while TakeWake also clears it, so a
 * step is looked up first and consumed once the clock has reached it.
 */
#include "engine/SimHost.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/Ticks.h"

namespace vorel::engine {

void SimHost::TextChanged(EngineText text, std::string_view value) { FTexts.at(Slot(text)) = value; }

void SimHost::TextShown(EngineText text, bool shown) { FShown.at(Slot(text)) = shown; }

const std::string& SimHost::LabelText(EngineText text) const { return FTexts.at(Slot(text)); }

bool SimHost::LabelVisible(EngineText text) const { return FShown.at(Slot(text)); }

// Called before the engine is told of its deadline, so that a new WakeAt made during that work is
// not wiped.
std::optional<std::uint32_t> SimHost::TakeWake() {
  const std::optional<std::uint32_t> wake = FWake;
  FWake.reset();
  return wake;
}

void SimHost::ClockStepped(std::int64_t deltaMs) {
  if (FLog == nullptr) return;
  const std::int64_t ms = std::llabs(deltaMs);
  std::string millis = std::to_string(ms % 1000);
  // Pads to three digits: 5 ms over the second must read ".005", not ".5".
  millis.insert(0, 3 - millis.size(), '0');
  FLog->Add("clock stepped " + std::string(deltaMs < 0 ? "-" : "+") + std::to_string(ms / 1000) + "." + millis + " s");
}

void SimHost::DigitalStarted(std::string_view what) {
  if (FLog != nullptr) FLog->Add("digital start " + std::string(what));
}

void SimHost::DigitalEnded() {
  if (FLog != nullptr) FLog->Add("digital end");
}

void SimHost::TransmissionEnded() { Close(); }

// Dropping the wake along with the key timer leaves NextStep nothing to return.
void SimHost::Close() {
  FKeyTimer = false;
  FShowTimer = false;
  FWake.reset();
  FClosed = true;
}

std::int64_t MsToNextTick(const SimClock& clock) {
  const std::int64_t tick = core::TickIntervalMs;
  // The second modulo keeps the phase in 0 .. tick - 1 even when the guard exceeds the time of
  // day. With a 100 ms tick and a 2 ms guard, 250 gives phase 48 and a wait of 52, to 302; at 302
  // itself the wait is a full 100.
  const std::int64_t sincePhase = ((clock.TimeOfDayMs() - core::TickGuardMs) % tick + tick) % tick;
  return tick - sincePhase;
}

std::optional<std::int64_t> DeadlineAt(SimClock& clock, const SimHost& host) {
  const std::optional<std::uint32_t> wake = host.PendingWake();
  if (!wake) return std::nullopt;
  // On the tick counter: unsigned, so a wrap costs nothing; a passed one is now.
  return clock.ElapsedMs() + std::max<std::int32_t>(static_cast<std::int32_t>(*wake - clock.TickMs()), 0);
}

std::optional<SimStep> NextStep(SimClock& clock, const SimHost& host) {
  std::optional<SimStep> tick;
  if (host.KeyTimerEnabled()) tick = SimStep{clock.ElapsedMs() + MsToNextTick(clock), false};
  // Before a tick of the same instant: a deadline is the edge, the tick only follows it.
  if (const std::optional<std::int64_t> at = DeadlineAt(clock, host); at && (!tick || *at <= tick->AtElapsedMs)) {
    return SimStep{*at, true};
  }
  return tick;
}

}  // namespace vorel::engine
