#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/SideConfig.h"

namespace vorel::settings {

// [audio] in vorel.ini: the beacon signal as a tone from the sound card.
//   output   none | default | a PortAudio device name   (default none)
//   tone_hz  the QRSS tone, the DFCW dot and the FSKCW mark, 0.01 Hz steps (1500.00)
//   shift_hz signed, added to tone_hz for the DFCW dash and the FSKCW space (5.00)
//   ramp_ms  raised-cosine rise and fall, 0..500 (20)
//   level    peak amplitude, 0..1 of full scale (0.5)
//   ptt      ptt | key | none: with the sound card on, the PTT/DFCW line (ptt)
//            or the key line (key) keys the transmitter's PTT around the
//            text; none leaves the lines as they are without it (ptt)
// Frequencies are kept in hundredths of a hertz, so 0.01 Hz steps stay exact.
// Which line of the port keys the transmitter's PTT while the sound card sends.
enum class AudioPtt : std::uint8_t { PttLine, KeyLine, None };

struct AudioConfig {
  std::string Output = "none";
  std::int64_t ToneCentiHz = 150'000;
  std::int64_t ShiftCentiHz = 500;
  std::int32_t RampMs = 20;
  double Level = 0.5;
  AudioPtt Ptt = AudioPtt::PttLine;

  bool Enabled() const { return Output != "none"; }
  double ToneHz() const { return static_cast<double>(ToneCentiHz) / 100.0; }
  double ShiftHz() const { return static_cast<double>(ShiftCentiHz) / 100.0; }
  friend bool operator==(const AudioConfig&, const AudioConfig&) = default;
};

inline constexpr const char* AudioSection = "audio";
// The tone and the shifted tone both stay inside this range (a sound card's band, below 48 kHz's Nyquist).
inline constexpr std::int64_t MinToneCentiHz = 1'000;     // 10 Hz
inline constexpr std::int64_t MaxToneCentiHz = 2'000'000;  // 20 kHz
inline constexpr std::int64_t MaxShiftCentiHz = 100'000;   // +-1 kHz
inline constexpr std::int32_t MaxRampMs = 500;

// Each key read on its own: a missing, malformed or out-of-range value reads
// as its default, so a hand-edited file can never stop the program. A shift
// that would take the tone outside the range reads as the default shift.
AudioConfig ReadAudioConfig(const SideConfig& side);
// Writes every key of [audio]; frequencies with two decimals ("1500.00", "-5.00").
void WriteAudioConfig(SideConfig& side, const AudioConfig& audio);

// "ptt", "key", "none" as vorel.ini writes them.
const char* AudioPttWord(AudioPtt ptt);

// "1500.00" or "-5.00" for hundredths of a hertz.
std::string FormatCentiHz(std::int64_t centiHz);
// A decimal number of hertz ("1500", "1500.5", "-5.00") to hundredths,
// rounded half away from zero; nothing for anything else.
std::optional<std::int64_t> ParseCentiHz(const std::string& text);

}  // namespace vorel::settings
