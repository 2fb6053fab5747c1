#include "engine/SimDevices.h"

#include <string>

namespace vorel::engine {

namespace {
constexpr std::int16_t ChimeMs = 300;  // three tones of 100 ms
}  // namespace

void SimLines::SetKeyLine(bool on) noexcept {
  if (on == FKey) return;
  FKey = on;
  FLog.Add(on ? "key on" : "key off");
}

void SimLines::SetPttLine(bool on) noexcept {
  if (on == FPtt) return;
  FPtt = on;
  FLog.Add(on ? "ptt on" : "ptt off");
}

void SimSpeaker::SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) {
  // The speaker's range; other frequencies leave it as it is.
  if (frequencyHz < 20 || frequencyHz > 5000) return;
  if (frequencyHz != FToneHz) {
    FToneHz = frequencyHz;
    FLog.Add("tone " + std::to_string(frequencyHz));
  }
  if (durationMs < 0) return;
  FClock.Advance(durationMs);
  SpeakerOff();
}

void SimSpeaker::SpeakerOff() noexcept {
  if (FToneHz == 0) return;
  FToneHz = 0;
  FLog.Add("tone off");
}

void SimSpeaker::SpeakerChime() {
  FLog.Add("chime");
  FClock.Advance(ChimeMs);
  FToneHz = 0;
}

}  // namespace vorel::engine
