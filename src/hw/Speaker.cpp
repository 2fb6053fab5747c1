/*
 * Turns a frequency and a duration into calls on a tone backend: SpeakerTone sets the divisor,
 * blocks for the duration, then silences the tone.
 */
#include "hw/Speaker.h"

#include "hw/TickWait.h"

namespace vorel::hw {

namespace {
constexpr std::int16_t PumpAboveMs = 1000;  // shorter tones block without handling messages
constexpr std::int16_t ChimeToneMs = 100;
}  // namespace

std::optional<std::uint16_t> ToneDivisor(std::uint16_t frequencyHz) {
  if (frequencyHz < 20 || frequencyHz > 5000) return std::nullopt;
  // 20 Hz gives 59659, which still fits 16 bits; 18 Hz would give 66287 and not fit.
  return static_cast<std::uint16_t>(SpeakerClockHz / frequencyHz);
}

Speaker::Speaker(IToneBackend& backend, IClock& clock, ISleeper& sleeper, std::function<void()> pump)
    : FBackend(backend), FClock(clock), FSleeper(sleeper), FPump(std::move(pump)) {}

Speaker::~Speaker() {
  SpeakerOff();
}

void Speaker::SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) {
  // Out of range: no tone starts and a sounding one goes on.
  if (const auto divisor = ToneDivisor(frequencyHz)) FBackend.SetDivisor(*divisor);
  // A negative duration leaves the tone sounding until a later call ends it; 0 silences it without
  // a wait.
  if (durationMs < 0) return;
  WaitTicks(FClock, FSleeper, static_cast<std::uint32_t>(durationMs),
            durationMs > PumpAboveMs ? FPump : std::function<void()>{});
  SpeakerOff();
}

void Speaker::SpeakerOff() noexcept {
  FBackend.Off();
}

void Speaker::SpeakerChime() {
  SpeakerTone(1047, ChimeToneMs);
  SpeakerTone(1109, ChimeToneMs);
  SpeakerTone(1175, ChimeToneMs);
}

}  // namespace vorel::hw
