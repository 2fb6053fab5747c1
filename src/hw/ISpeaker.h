#pragma once

#include <cstdint>

#include "hw/LineResult.h"

namespace vorel::hw {

// The PC-speaker tone output as the keyer sees it.
class ISpeaker {
 public:
  virtual ~ISpeaker() = default;
  // 20..5000 Hz; other frequencies leave the speaker as it is. durationMs < 0:
  // start and return at once; >= 0: sound that long, then off (blocks).
  virtual LineResult SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) = 0;
  virtual LineResult SpeakerOff() noexcept = 0;  // harmless when already silent
  // Three rising 100 ms tones (1047, 1109, 1175 Hz), sounding beside the
  // caller: returns at once. A tone or SpeakerOff asked meanwhile ends it.
  virtual LineResult SpeakerChime() = 0;
};

}  // namespace vorel::hw
