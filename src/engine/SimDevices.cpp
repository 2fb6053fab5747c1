#include "engine/SimDevices.h"

#include <string>

namespace vorel::engine {

hw::LineResult SimLines::SetKeyLine(bool on) noexcept {
  if (on == FKey) return hw::LineOk();
  FKey = on;
  FLog.Add(on ? "key on" : "key off");
  return hw::LineOk();
}

hw::LineResult SimLines::SetPttLine(bool on) noexcept {
  if (on == FPtt) return hw::LineOk();
  FPtt = on;
  FLog.Add(on ? "ptt on" : "ptt off");
  return hw::LineOk();
}

hw::LineResult SimSpeaker::SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) {
  // The speaker's range; other frequencies leave it as it is.
  if (frequencyHz < 20 || frequencyHz > 5000) return hw::LineOk();
  if (frequencyHz != FToneHz) {
    FToneHz = frequencyHz;
    FLog.Add("tone " + std::to_string(frequencyHz));
  }
  if (durationMs < 0) return hw::LineOk();
  // Time passes before the tone ends: 600 Hz for 100 ms begun at 1000 ms is logged off at 1100.
  FClock.Advance(durationMs);
  return SpeakerOff();
}

hw::LineResult SimSpeaker::SpeakerOff() noexcept {
  if (FToneHz == 0) return hw::LineOk();
  FToneHz = 0;
  FLog.Add("tone off");
  return hw::LineOk();
}

hw::LineResult SimSpeaker::SpeakerChime() {
  // It sounds beside the keying, on the same speaker: a tone under way ends with it.
  FLog.Add("chime");
  FToneHz = 0;
  return hw::LineOk();
}

}  // namespace vorel::engine
