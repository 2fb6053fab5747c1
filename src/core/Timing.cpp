#include "core/Timing.h"

#include <cmath>
#include <limits>

#include "core/Morse.h"

namespace vorel::core {

namespace {

// Nearest whole second, a tie going to the even neighbour (2.5 s gives 2),
// independent of the floating-point rounding mode in force. Durations beyond
// the 32-bit range (hour-long dots, huge mode variants) saturate instead of
// overflowing the conversion.
std::int32_t RoundedSeconds(double totalMs) {
  const double seconds = totalMs / 1000.0;
  const double below = std::floor(seconds);
  const double fraction = seconds - below;
  double rounded = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
  constexpr double maxSeconds = std::numeric_limits<std::int32_t>::max();
  constexpr double minSeconds = std::numeric_limits<std::int32_t>::min();
  if (rounded >= maxSeconds) return std::numeric_limits<std::int32_t>::max();
  if (rounded <= minSeconds) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

ElementTable TextElementTable(const TimingMode& mode, std::int32_t dotLengthMs, std::int32_t keyGapMs) {
  const double d = dotLengthMs;
  if (!mode.DfcwMode) return {2 * d, (mode.ModeVariant + 1.0) * d, 2 * d, 0};
  // ModeVariant 0 is the half space; any other value is that many dot lengths.
  const double charSpace = mode.ModeVariant == 0 ? d / 2 : mode.ModeVariant * d;
  return {d, d, charSpace, static_cast<double>(keyGapMs)};
}

ElementTable IdElementTable(std::uint8_t wpm) {
  if (wpm == 0) return {};
  // PARIS timing: one unit is 1200 / WPM ms, a dot with its pause two units.
  const double unit = 1200.0 / wpm;
  return {2 * unit, 4 * unit, 2 * unit, 0};
}

std::int32_t TextDuration(std::string_view text, std::int32_t dotLengthMs, std::int32_t keyGapMs,
                          std::uint8_t wpm, const TimingMode& mode) {
  const bool mainText = dotLengthMs > 0;
  const ElementTable table = mainText ? TextElementTable(mode, dotLengthMs, keyGapMs) : IdElementTable(wpm);
  const bool keyGaps = mainText && mode.DfcwMode;
  double totalMs = 0;
  for (char c : text) {
    const std::string_view pattern = MorsePattern(c);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const char symbol = pattern[i];
      if (symbol == ' ') {
        totalMs += table.CharSpaceMs;
        continue;
      }
      totalMs += symbol == '.' ? table.DotMs : table.DashMs;
      // Every pattern ends with a space, so OmitGaps also drops the gap after
      // the last element of a character.
      const bool sameNext = i + 1 < pattern.size() && pattern[i + 1] == symbol;
      if (keyGaps && (!mode.OmitGaps || sameNext)) totalMs += table.KeyGapMs;
    }
  }
  return RoundedSeconds(totalMs);
}

}  // namespace vorel::core
