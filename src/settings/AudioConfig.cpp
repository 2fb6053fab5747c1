/*
 * Translates the [audio] section between its text form and an AudioConfig, in both directions.
 * Reading gathers the raw texts, then CheckAudioTexts starts from the defaults and overwrites a
 * value only once it has passed its checks, noting each refusal as a problem instead of stopping
 * at the first. The config therefore stays usable for display even when problems exist, and
 * AudioRefusal turns those problems into the message that blocks sending. Frequencies travel as
 * whole hundredths of a hertz throughout, so the parser and formatter for them avoid floating
 * point.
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
  // The stop check refuses trailing characters such as "0.5x". The finite check is needed because
  // from_chars accepts "inf" and "nan", and a NaN would slip past the range comparisons on the
  // level.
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
  return "ptt";
}

std::string FormatCentiHz(std::int64_t centiHz) {
  // The sign is handled apart from the digits, since -50 / 100 is 0 and would lose it: -50 must
  // give "-0.50".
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
  // For "-5.00" the sign moves the start to 1 and the point is at 2, so one character, "5", is the
  // whole part.
  const std::string whole = text.substr(at, point == std::string::npos ? std::string::npos : point - at);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const auto digits = [](const std::string& s) {
    return s.find_first_not_of("0123456789") == std::string::npos;
  };
  // The digit checks also catch a second sign or a second point, which end up in the whole part or
  // the fraction: "--5" and "1.2.3" are refused. A bare "5." fails for its empty fraction.
  if (whole.empty() || whole.size() > 12 || !digits(whole) || !digits(fraction) ||
      (point != std::string::npos && fraction.empty())) {
    return std::nullopt;
  }
  // The dereference relies on the check above: 1 to 12 digits always parse, and times 100 they
  // stay far below the 64-bit limit.
  std::int64_t value = *ParseInteger(whole) * 100;
  // A missing decimal counts as 0: "1500.5" gives 150000 + 50 + 0 = 150050.
  for (std::size_t i = 0; i < 2; ++i) value += (i < fraction.size() ? fraction[i] - '0' : 0) * (i == 0 ? 10 : 1);
  // Looking at the third decimal is enough to round halves up. The sign is applied afterwards,
  // which makes it away from zero: "-0.005" becomes -1.
  if (fraction.size() > 2 && fraction[2] >= '5') ++value;
  return text.starts_with('-') ? -value : value;
}

const char* AudioKeyName(AudioKey key) {
  switch (key) {
    case AudioKey::Tone: return "tone_hz";
    case AudioKey::Shift: return "shift_hz";
    case AudioKey::Ramp: return "ramp_ms";
    case AudioKey::Glide: return "glide_ms";
    case AudioKey::Level: return "level";
    case AudioKey::Ptt: return "ptt";
  }
  return "tone_hz";
}

AudioTexts AudioTextsOf(const SideConfig& side) {
  const auto value = [&side](const char* key) { return side.Value(AudioSection, key); };
  // The order must match the fields of AudioTexts. They are all strings, so a swapped pair would
  // still compile.
  return {value("output"),   value("tone_hz"), value("shift_hz"), value("ramp_ms"),
          value("glide_ms"), value("level"),   value("ptt")};
}

AudioReading CheckAudioTexts(const AudioTexts& t) {
  AudioReading r;
  AudioConfig& audio = r.Audio;
  const auto refuse = [&r](AudioKey key, const std::string& text, std::string reason, bool shifted = false) {
    r.Problems.push_back({key, text, std::move(reason), shifted});
  };
  const std::string toneRange = "outside " + FormatCentiHz(MinToneCentiHz) + " to " + FormatCentiHz(MaxToneCentiHz) + " Hz";

  // none and default are words of ours, any other text names a device as PortAudio lists it.
  std::string lower = t.Output;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "none" || lower == "default") audio.Output = lower;
  else if (!t.Output.empty()) audio.Output = t.Output;

  // Gives nothing both for an unset text and for a refused one; only the refused one adds a
  // problem. Callers tell them apart by looking at whether the text is empty.
  const auto hertz = [&](AudioKey key, const std::string& text, std::int64_t lo, std::int64_t hi,
                         const std::string& range) -> std::optional<std::int64_t> {
    if (text.empty()) return std::nullopt;
    const auto centiHz = ParseCentiHz(text);
    if (!centiHz) refuse(key, text, "not a number of hertz (digits, a point and at most two decimals)");
    else if (*centiHz < lo || *centiHz > hi) refuse(key, text, range);
    else return centiHz;
    return std::nullopt;
  };
  const auto tone = hertz(AudioKey::Tone, t.Tone, MinToneCentiHz, MaxToneCentiHz, toneRange);
  const auto shift = hertz(AudioKey::Shift, t.Shift, -MaxShiftCentiHz, MaxShiftCentiHz,
                           "outside " + FormatCentiHz(-MaxShiftCentiHz) + " to " + FormatCentiHz(MaxShiftCentiHz) + " Hz");
  const bool toneGood = tone || t.Tone.empty();
  const bool shiftGood = shift || t.Shift.empty();
  if (tone) audio.ToneCentiHz = *tone;
  if (shift) audio.ShiftCentiHz = *shift;
  // The sum is judged only when neither value was refused, so one bad value does not bring a
  // second complaint based on its default.
  if (toneGood && shiftGood && !ToneInRange(audio.ToneCentiHz + audio.ShiftCentiHz)) {
    // An unset shift can still fail here: tone 20000.00 plus the default 5.00 is 20005.00 Hz. The
    // default is then shown as the value, as there is no written one.
    refuse(AudioKey::Shift, t.Shift.empty() ? FormatCentiHz(audio.ShiftCentiHz) : t.Shift,
           "tone_hz " + FormatCentiHz(audio.ToneCentiHz) + " + shift_hz " + FormatCentiHz(audio.ShiftCentiHz) + " = " +
               FormatCentiHz(audio.ToneCentiHz + audio.ShiftCentiHz) + " Hz, " + toneRange,
           true);
    // Nothing of this is sent; what is shown stays a tone that can sound.
    const std::int64_t standard = AudioConfig{}.ShiftCentiHz;
    // With tone 10.00 and shift -5.00 the sum is 5.00 Hz, so the default 5.00 is taken, giving
    // 15.00. At tone 20000.00 the default does not fit either, and the shift becomes 0.
    audio.ShiftCentiHz = ToneInRange(audio.ToneCentiHz + standard) ? standard : 0;
  }

  const auto milliseconds = [&](AudioKey key, const std::string& text, std::int32_t max, std::int32_t& into) {
    if (text.empty()) return;
    const auto ms = ParseInteger(text);
    if (!ms) refuse(key, text, "not a whole number of milliseconds");
    else if (*ms < 0 || *ms > max) refuse(key, text, "outside 0 to " + std::to_string(max) + " ms");
    else into = static_cast<std::int32_t>(*ms);
  };
  milliseconds(AudioKey::Ramp, t.Ramp, MaxRampMs, audio.RampMs);
  milliseconds(AudioKey::Glide, t.Glide, MaxGlideMs, audio.GlideMs);

  if (!t.Level.empty()) {
    const auto level = ParseNumber(t.Level);
    if (!level) refuse(AudioKey::Level, t.Level, "not a number");
    else if (*level < 0.0 || *level > 1.0) refuse(AudioKey::Level, t.Level, "outside 0 to 1 (of full scale)");
    else audio.Level = *level;
  }

  std::string ptt = t.Ptt;
  for (char& c : ptt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Unset counts as known and keeps the default line.
  bool pttKnown = ptt.empty();
  for (const AudioPtt choice : {AudioPtt::PttLine, AudioPtt::KeyLine, AudioPtt::None}) {
    if (ptt != AudioPttWord(choice)) continue;
    audio.Ptt = choice;
    pttKnown = true;
  }
  if (!pttKnown) refuse(AudioKey::Ptt, t.Ptt, "not ptt, key or none");
  return r;
}

AudioReading ReadAudioChecked(const SideConfig& side) { return CheckAudioTexts(AudioTextsOf(side)); }

AudioConfig ReadAudioConfig(const SideConfig& side) { return ReadAudioChecked(side).Audio; }

std::string AudioProblemText(const std::string& file, const AudioProblem& problem) {
  return file + ": [" + AudioSection + "] " + AudioKeyName(problem.Key) + "=" + problem.Value + ": " + problem.Reason;
}

std::string AudioRefusal(const std::string& file, const SideConfig& side) {
  const AudioReading reading = ReadAudioChecked(side);
  if (reading.Problems.empty()) return {};
  std::string text;
  for (const AudioProblem& p : reading.Problems) text += AudioProblemText(file, p) + "\n";
  return text + "Nothing is sent or rendered with [audio] as it stands.";
}

void WriteAudioConfig(SideConfig& side, const AudioConfig& audio) {
  // An empty output would read back as "none" anyway, so the word itself is written.
  side.SetValue(AudioSection, "output", audio.Output.empty() ? "none" : audio.Output);
  side.SetValue(AudioSection, "tone_hz", FormatCentiHz(audio.ToneCentiHz));
  side.SetValue(AudioSection, "shift_hz", FormatCentiHz(audio.ShiftCentiHz));
  side.SetValue(AudioSection, "ramp_ms", std::to_string(audio.RampMs));
  side.SetValue(AudioSection, "glide_ms", std::to_string(audio.GlideMs));
  char level[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // with a point whatever the locale.
  const auto [end, error] = std::to_chars(level, level + sizeof level, audio.Level);
  side.SetValue(AudioSection, "level", error == std::errc{} ? std::string(level, end) : "0.5");
  side.SetValue(AudioSection, "ptt", AudioPttWord(audio.Ptt));
}

}  // namespace vorel::settings
