#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "hw/IClock.h"
#include "hw/ISleeper.h"
#include "hw/ISpeaker.h"
#include "hw/IToneBackend.h"

namespace vorel::hw {

// The timer clock of the PC speaker.
inline constexpr std::uint32_t SpeakerClockHz = 1193181;

// The timer divisor for frequencyHz, cut to a whole number; none outside 20..5000 Hz.
std::optional<std::uint16_t> ToneDivisor(std::uint16_t frequencyHz);

// The PC-speaker tone rules over any tone backend. Timed tones wait on the
// clock's tick counter through the sleeper.
class Speaker final : public ISpeaker {
 public:
  // pump runs while a timed tone of more than 1 s waits, so the GUI keeps
  // handling its messages (QCoreApplication::processEvents); it may be empty.
  Speaker(IToneBackend& backend, IClock& clock, ISleeper& sleeper, std::function<void()> pump = {});
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker() override;  // silences the speaker

  void SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) override;
  void SpeakerOff() noexcept override;
  void SpeakerChime() override;

 private:
  IToneBackend& FBackend;
  IClock& FClock;
  ISleeper& FSleeper;
  std::function<void()> FPump;
};

}  // namespace vorel::hw
