/*
 * Turns frequencies into timer divisors for a tone backend and times tones by blocking until the
 * ticks have passed. A negative duration skips the wait and leaves the tone sounding.
 */
#include "hw/tone/Speaker.h"

#include "hw/TickWait.h"

namespace vorel::hw::tone {

namespace {
constexpr std::int16_t ChimeToneMs = 100;
}  // namespace

std::optional<std::uint16_t> ToneDivisor(std::uint16_t frequencyHz) {
  if (frequencyHz < 20 || frequencyHz > 5000) return std::nullopt;
  // The lowest frequency gives 1193181 / 20 = 59659, which still fits in 16 bits.
  return static_cast<std::uint16_t>(SpeakerClockHz / frequencyHz);
}

Speaker::Speaker(IToneBackend& backend, IClock& clock, ISleeper& sleeper)
    : FBackend(backend), FClock(clock), FSleeper(sleeper) {}

Speaker::~Speaker() { static_cast<void>(SpeakerOff()); }

LineResult Speaker::SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) {
  // Out of range: no tone starts and a sounding one goes on.
  LineResult started;
  if (const auto divisor = ToneDivisor(frequencyHz)) started = FBackend.SetDivisor(*divisor);
  if (durationMs < 0) return started;
  WaitTicks(FClock, FSleeper, static_cast<std::uint32_t>(durationMs));
  // Silence follows the wait even when no tone started; a failure to start is reported ahead of a
  // failure to stop.
  LineResult off = SpeakerOff();
  return started.Ok() ? off : started;
}

LineResult Speaker::SpeakerOff() noexcept { return FBackend.Off(); }

LineResult Speaker::SpeakerChime() {
  LineResult first;
  for (const std::uint16_t hz : {std::uint16_t{1047}, std::uint16_t{1109}, std::uint16_t{1175}}) {
    LineResult tone = SpeakerTone(hz, ChimeToneMs);
    // Later notes are still tried after a failure, but the first failure is what the caller gets.
    if (first.Ok()) first = std::move(tone);
  }
  return first;
}

}  // namespace vorel::hw::tone
