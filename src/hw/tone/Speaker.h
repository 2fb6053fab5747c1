#pragma once

#include <cstdint>
#include <optional>

#include "hw/IClock.h"
#include "hw/ISleeper.h"
#include "hw/ISpeaker.h"
#include "hw/IToneBackend.h"

namespace vorel::hw::tone {

// The timer clock of the PC speaker.
inline constexpr std::uint32_t SpeakerClockHz = 1193181;

// The timer divisor for frequencyHz, cut to a whole number; none outside 20..5000 Hz.
std::optional<std::uint16_t> ToneDivisor(std::uint16_t frequencyHz);

// The PC-speaker tone rules over any tone backend. Timed tones wait on the
// clock's tick counter through the sleeper; the longest the keyer asks for is
// the chime's 100 ms, so nothing needs to run meanwhile.
class Speaker final : public ISpeaker {
 public:
  Speaker(IToneBackend& backend, IClock& clock, ISleeper& sleeper);
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker() override;  // silences the speaker

  LineResult SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) override;
  LineResult SpeakerOff() noexcept override;
  LineResult SpeakerChime() override;

 private:
  IToneBackend& FBackend;
  IClock& FClock;
  ISleeper& FSleeper;
};

}  // namespace vorel::hw::tone
