#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/SideConfig.h"

namespace vorel::settings {

// [audio] in vorel.ini: the beacon signal as a tone from the sound card.
//   output   none | default | a PortAudio device name   (default none)
//   tone_hz  the QRSS tone, the DFCW dot and the FSKCW mark, 0.01 Hz steps (1500.00)
//   shift_hz signed, added to tone_hz for the DFCW dash and the FSKCW space (5.00)
//   ramp_ms  raised-cosine rise and fall, 0..500 (20)
//   glide_ms raised-cosine glide of a DFCW/FSKCW frequency change under a held
//            carrier, centred on its instant, 0..500 (100; 0 is a plain step).
//            100 ms still draws a sharp corner on a grabber, which looks at a
//            second or more of signal a column, and keeps the change's
//            sidebands some 30 dB under a step's from 100 Hz off the tone.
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
  std::int32_t GlideMs = 100;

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
inline constexpr std::int32_t MaxGlideMs = 500;

// The keys of [audio] whose values are checked.
enum class AudioKey : std::uint8_t { Tone, Shift, Ramp, Glide, Level, Ptt };
const char* AudioKeyName(AudioKey key);  // "tone_hz", ...

// One [audio] value that cannot be used: which, as written, and why.
struct AudioProblem {
  AudioKey Key = AudioKey::Tone;
  std::string Value;
  std::string Reason;  // "not a number of hertz", "outside 10.00 to 20000.00 Hz", ...
  bool ShiftedTone = false;  // the shift is usable alone, the shifted tone is out of range
  friend bool operator==(const AudioProblem&, const AudioProblem&) = default;
};

// The values as text, as vorel.ini or the dialog holds them; "" is unset (the default).
struct AudioTexts {
  std::string Output{}, Tone{}, Shift{}, Ramp{}, Glide{}, Level{}, Ptt{};
};

struct AudioReading {
  AudioConfig Audio;  // a value with a problem stays at its default here: nothing to send
  std::vector<AudioProblem> Problems;
};

// Each value checked on its own, then the tone with its shift.
AudioReading CheckAudioTexts(const AudioTexts& texts);
AudioTexts AudioTextsOf(const SideConfig& side);
AudioReading ReadAudioChecked(const SideConfig& side);
// The values as ReadAudioChecked reads them, the problems left out: for what
// only shows them; whatever sends checks the problems first.
AudioConfig ReadAudioConfig(const SideConfig& side);
// "/home/op/.config/vorel/vorel.ini: [audio] tone_hz=1500,37: not a number of hertz"
std::string AudioProblemText(const std::string& file, const AudioProblem& problem);
// Every problem of the file, one to a line, and why nothing is sent; "" when there is none.
std::string AudioRefusal(const std::string& file, const SideConfig& side);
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
