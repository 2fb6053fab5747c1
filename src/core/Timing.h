#pragma once

#include <cstdint>
#include <string_view>

namespace vorel::core {

// The settings that decide the element lengths.
struct TimingMode {
  bool DfcwMode = false;
  std::uint8_t ModeVariant = 3;
  bool OmitGaps = false;
};

// Lengths of the four symbols in ms (real numbers: D / 2 and 2400 / W need not be whole).
struct ElementTable {
  double DotMs = 0;
  double DashMs = 0;
  double CharSpaceMs = 0;
  double KeyGapMs = 0;
};

// Element table of a main text for dot length D > 0 and key gap G.
ElementTable TextElementTable(const TimingMode& mode, std::int32_t dotLengthMs, std::int32_t keyGapMs);
// Element table of an identification at wpm words per minute (all zero for 0 WPM).
ElementTable IdElementTable(std::uint8_t wpm);

// Duration of a text in whole seconds (nearest, ties to even). With
// dotLengthMs > 0 it is a main text, otherwise an identification at wpm.
std::int32_t TextDuration(std::string_view text, std::int32_t dotLengthMs, std::int32_t keyGapMs,
                          std::uint8_t wpm, const TimingMode& mode);

}  // namespace vorel::core
