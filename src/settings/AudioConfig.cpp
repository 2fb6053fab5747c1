/*
 * Converts the sound card settings between the side config's text and AudioConfig. Reading starts
 * from AudioConfig's defaults and overwrites a field only when its text parses and lies in range,
 * so the order matters where fields depend on each other: the tone is settled before the shift is
 * checked against it. Frequencies pass through ParseCentiHz and FormatCentiHz as whole hundredths,
 * and both directions share AudioPttWord for the PTT words.
 */
#include "settings/AudioConfig.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace vorel::settings {

namespace {

std::optional<double> ParseNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so stop must reach the end or "0.5x"
  // would pass. It also accepts "inf" and "nan", which isfinite refuses.
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseInteger(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

bool ToneInRange(std::int64_t centiHz) { return centiHz >= MinToneCentiHz && centiHz <= MaxToneCentiHz; }

}  // namespace

const char* AudioPttWord(AudioPtt ptt) {
  switch (ptt) {
    case AudioPtt::PttLine: return "ptt";
    case AudioPtt::KeyLine: return "key";
    case AudioPtt::None: return "none";
  }
  // Reached only by a value outside the enumerators; the word matches AudioConfig's default.
  return "ptt";
}

// The sign is taken off first because integer division would lose it: -50 gives 0 and 50, written
// "-0.50". A single-digit remainder gets a leading zero, so 1505 becomes "15.05".
std::string FormatCentiHz(std::int64_t centiHz) {
  const std::int64_t magnitude = centiHz < 0 ? -centiHz : centiHz;
  const std::int64_t hundredths = magnitude % 100;
  std::string text(centiHz < 0 ? "-" : "");
  text += std::to_string(magnitude / 100);
  text += hundredths < 10 ? ".0" : ".";
  text += std::to_string(hundredths);
  return text;
}

std::optional<std::int64_t> ParseCentiHz(const std::string& text) {
  // Digits only, so "1e3", "0x10" and "inf" are refused; at most 12 of them before the point.
  std::size_t at = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(at, point == std::string::npos ? std::string::npos : point - at);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const auto digits = [](const std::string& s) {
    return s.find_first_not_of("0123456789") == std::string::npos;
  };
  // Digits are needed before the point, and after it when there is one: ".5" and "5." are refused.
  // The limit of 12 digits keeps the multiplication by 100 inside 64 bits and makes the unchecked
  // ParseInteger result valid.
  if (whole.empty() || whole.size() > 12 || !digits(whole) || !digits(fraction) ||
      (point != std::string::npos && fraction.empty())) {
    return std::nullopt;
  }
  std::int64_t value = *ParseInteger(whole) * 100;
  for (std::size_t i = 0; i < 2; ++i) value += (i < fraction.size() ? fraction[i] - '0' : 0) * (i == 0 ? 10 : 1);
  // Only the third decimal decides the rounding. The sign is applied afterwards, so "-5.005" goes
  // 500, 501, -501.
  if (fraction.size() > 2 && fraction[2] >= '5') ++value;
  return text.starts_with('-') ? -value : value;
}

AudioConfig ReadAudioConfig(const SideConfig& side) {
  AudioConfig audio;
  const auto value = [&side](const char* key) { return side.Value(AudioSection, key); };

  // none and default are words of ours, any other text names a device as PortAudio lists it.
  const std::string output = value("output");
  std::string lower = output;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The two words are stored in lower case because Enabled() compares with "none" exactly; a
  // device name keeps its case.
  if (lower == "none" || lower == "default") audio.Output = lower;
  else if (!output.empty()) audio.Output = output;

  if (const auto tone = ParseCentiHz(value("tone_hz")); tone && ToneInRange(*tone)) audio.ToneCentiHz = *tone;
  const auto shift = ParseCentiHz(value("shift_hz"));
  // Checked against the tone accepted above, not the text of tone_hz.
  if (shift && *shift >= -MaxShiftCentiHz && *shift <= MaxShiftCentiHz && ToneInRange(audio.ToneCentiHz + *shift))
    audio.ShiftCentiHz = *shift;
  // With tone_hz=20000.00 the default shift of 500 would reach 2000500, above the maximum of
  // 2000000, so the shift becomes 0.
  if (!ToneInRange(audio.ToneCentiHz + audio.ShiftCentiHz)) audio.ShiftCentiHz = 0;  // default shift cannot fit

  if (const auto ramp = ParseInteger(value("ramp_ms")); ramp && *ramp >= 0 && *ramp <= MaxRampMs)
    audio.RampMs = static_cast<std::int32_t>(*ramp);
  if (const auto level = ParseNumber(value("level")); level && *level >= 0.0 && *level <= 1.0) audio.Level = *level;
  std::string ptt = value("ptt");
  for (char& c : ptt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Matching against AudioPttWord keeps reading and writing in step; an unknown word leaves the
  // default.
  for (const AudioPtt choice : {AudioPtt::PttLine, AudioPtt::KeyLine, AudioPtt::None})
    if (ptt == AudioPttWord(choice)) audio.Ptt = choice;
  return audio;
}

void WriteAudioConfig(SideConfig& side, const AudioConfig& audio) {
  side.SetValue(AudioSection, "output", audio.Output.empty() ? "none" : audio.Output);
  side.SetValue(AudioSection, "tone_hz", FormatCentiHz(audio.ToneCentiHz));
  side.SetValue(AudioSection, "shift_hz", FormatCentiHz(audio.ShiftCentiHz));
  side.SetValue(AudioSection, "ramp_ms", std::to_string(audio.RampMs));
  char level[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // whatever the locale.
  const auto [end, error] = std::to_chars(level, level + sizeof level, audio.Level);
  side.SetValue(AudioSection, "level", error == std::errc{} ? std::string(level, end) : "0.5");
  side.SetValue(AudioSection, "ptt", AudioPttWord(audio.Ptt));
}

}  // namespace vorel::settings
