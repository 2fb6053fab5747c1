#include "transmit/LiveFacts.h"

#include <cmath>

#include "core/Morse.h"
#include "core/TextConv.h"

namespace vorel::transmit {


TextTimesMs TextTimes(std::string_view text, std::int32_t dotLengthMs, std::int32_t keyGapMs,
                      const core::TimingMode& mode) {
  const core::ElementTable table = core::TextElementTable(mode, dotLengthMs, keyGapMs);
  // A QRSS element's period ends with its key-up lead of one dot length; a
  // DFCW element is keyed whole and followed by the key gap.
  const double upMs = mode.DfcwMode ? 0.0 : dotLengthMs;
  double atMs = 0;
  double lastKeyUpMs = 0;
  for (char c : text) {
    const std::string_view pattern = core::MorsePattern(c);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const char symbol = pattern[i];
      if (symbol == ' ') {
        atMs += table.CharSpaceMs;
        continue;
      }
      const double periodMs = symbol == '.' ? table.DotMs : table.DashMs;
      lastKeyUpMs = atMs + periodMs - upMs;
      atMs += periodMs;
      const bool sameNext = i + 1 < pattern.size() && pattern[i + 1] == symbol;
      if (mode.DfcwMode && (!mode.OmitGaps || sameNext)) atMs += table.KeyGapMs;
    }
  }
  return {std::llround(atMs), std::llround(lastKeyUpMs)};
}

namespace {

// Whole seconds of the clock shown beside it from now to a time of day ahead,
// across midnight too.
std::int64_t SecondsAhead(std::int32_t atMs, std::int32_t nowMs) {
  std::int64_t left = (atMs / 1000 - nowMs / 1000) % 86'400;
  if (left < 0) left += 86'400;
  return left;
}

}  // namespace

std::string TextEndsText(std::int32_t endMs, std::int32_t nowMs) {
  // An end just passed counts as none left.
  const std::int64_t endSecond = endMs / 1000;
  std::int64_t left = SecondsAhead(endMs, nowMs);
  if (left > 43'200) left = 0;
  return "text ends at " + core::FormatTimeOfDayMs(endSecond * 1000) + " (" +
         core::FormatDuration(static_cast<std::int32_t>(left)) + " left)";
}

std::string TextTakesText(std::int32_t textSeconds) {
  return "text takes " + core::FormatDuration(textSeconds);
}

std::string NextStartText(std::int32_t startMs, std::int32_t nowMs) {
  return "next start " + core::FormatTimeOfDayMs(startMs) + ", in " +
         core::FormatDuration(static_cast<std::int32_t>(SecondsAhead(startMs, nowMs)));
}

std::string ClockText(std::int32_t nowMs, bool utc) {
  return core::FormatTimeOfDayMs(nowMs) + (utc ? " UTC" : " local");
}

}  // namespace vorel::transmit
