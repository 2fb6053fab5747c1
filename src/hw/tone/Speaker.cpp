#include "hw/tone/Speaker.h"

#include <array>
#include <system_error>

#include "hw/TickWait.h"

namespace vorel::hw::tone {

namespace {
constexpr std::int16_t ChimeToneMs = 100;
constexpr std::array<std::uint16_t, 3> ChimeHz = {1047, 1109, 1175};
}  // namespace

std::optional<std::uint16_t> ToneDivisor(std::uint16_t frequencyHz) {
  if (frequencyHz < 20 || frequencyHz > 5000) return std::nullopt;
  // The lowest frequency gives 1193181 / 20 = 59659, which still fits in 16 bits.
  return static_cast<std::uint16_t>(SpeakerClockHz / frequencyHz);
}

Speaker::Speaker(IToneBackend& backend, IClock& clock, ISleeper& sleeper)
    : FBackend(backend), FClock(clock), FSleeper(sleeper) {}

Speaker::~Speaker() {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FEnding = true;
    ++FAsked;
  }
  FChimeAsked.notify_one();
  // At most the rest of one chime tone: the thread looks at FEnding after each.
  if (FChimer.joinable()) FChimer.join();
  static_cast<void>(SpeakerOff());
}

LineResult Speaker::SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) {
  // Out of range: no tone starts and a sounding one goes on.
  LineResult started;
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    ++FAsked;
    if (const auto divisor = ToneDivisor(frequencyHz)) started = FBackend.SetDivisor(*divisor);
  }
  if (durationMs < 0) return started;
  WaitTicks(FClock, FSleeper, static_cast<std::uint32_t>(durationMs));
  LineResult off = SpeakerOff();
  return started.Ok() ? off : started;
}

LineResult Speaker::SpeakerOff() noexcept {
  const std::lock_guard<std::mutex> lock(FMutex);
  ++FAsked;
  return FBackend.Off();
}

LineResult Speaker::SpeakerChime() {
  const std::lock_guard<std::mutex> lock(FMutex);
  ++FAsked;
  LineResult first = FBackend.SetDivisor(*ToneDivisor(ChimeHz.front()));
  if (first.Ok()) {
    first = std::move(FChimeFailure);
    FChimeFailure = LineOk();
  }
  FChimeWanted = true;
  if (!FChimer.joinable()) {
    try {
      FChimer = std::thread([this] { SoundChimes(); });
    } catch (const std::system_error& error) {
      // No thread to be had: the chime is only its first tone, cut short.
      FChimeWanted = false;
      static_cast<void>(FBackend.Off());
      return {"the chime's thread", error.code().message()};
    }
  }
  FChimeAsked.notify_one();
  return first;
}

void Speaker::SoundChimes() {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FChimeAsked.wait(lock, [this] { return FChimeWanted || FEnding; });
    if (FEnding) return;
    FChimeWanted = false;
    const std::uint64_t chime = FAsked;
    for (std::size_t next = 1; next <= ChimeHz.size(); ++next) {
      lock.unlock();
      WaitTicks(FClock, FSleeper, ChimeToneMs);
      lock.lock();
      // Ended, or another tone was asked for: that one sounds now.
      if (FEnding || FAsked != chime) break;
      LineResult result = next < ChimeHz.size() ? FBackend.SetDivisor(*ToneDivisor(ChimeHz[next])) : FBackend.Off();
      if (!result.Ok() && FChimeFailure.Ok()) FChimeFailure = std::move(result);
    }
  }
}

}  // namespace vorel::hw::tone
