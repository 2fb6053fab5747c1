#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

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
// clock's tick counter through the sleeper, on the caller's thread. The
// chime sounds beside its caller (the keying, which must not wait 300 ms for
// it): its first tone starts in the call, a thread of the speaker's own
// sounds the others and the silence after them.
class Speaker final : public ISpeaker {
 public:
  Speaker(IToneBackend& backend, IClock& clock, ISleeper& sleeper);
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker() override;  // ends a chime under way and silences the speaker

  LineResult SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) override;
  LineResult SpeakerOff() noexcept override;
  // The failure of its first tone, else the first of the tones the chime
  // before it sounded on its own.
  LineResult SpeakerChime() override;

 private:
  void SoundChimes();  // the chime's thread

  IToneBackend& FBackend;
  IClock& FClock;
  ISleeper& FSleeper;
  // Guards the backend, which the chime's thread calls too, and the fields below.
  std::mutex FMutex;
  std::condition_variable FChimeAsked;
  bool FChimeWanted = false;
  bool FEnding = false;
  // Counts every tone, silence and chime asked for: a chime sounds on only
  // while the last thing asked for is itself.
  std::uint64_t FAsked = 0;
  LineResult FChimeFailure;
  std::thread FChimer;  // started with the first chime
};

}  // namespace vorel::hw::tone
