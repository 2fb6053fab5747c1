/*
 * Holds the fixed figures of each mode and the clock arithmetic built on them. Tone spacing and
 * transmission length follow from the symbol count and samples per symbol, start instants from the
 * period, so a changed figure reaches them all. After each switch the WSPR-2 value is returned for
 * a value outside the enumeration.
 */
#include "digital/DigitalMode.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vorel::digital {

const char* ModeName(DigitalMode mode) {
  switch (mode) {
    case DigitalMode::Wspr2: return "WSPR-2";
    case DigitalMode::Fst4w120: return "FST4W-120";
    case DigitalMode::Fst4w300: return "FST4W-300";
    case DigitalMode::Fst4w900: return "FST4W-900";
    case DigitalMode::Fst4w1800: return "FST4W-1800";
  }
  return "WSPR-2";
}

const char* ModeWord(DigitalMode mode) {
  switch (mode) {
    case DigitalMode::Wspr2: return "wspr-2";
    case DigitalMode::Fst4w120: return "fst4w-120";
    case DigitalMode::Fst4w300: return "fst4w-300";
    case DigitalMode::Fst4w900: return "fst4w-900";
    case DigitalMode::Fst4w1800: return "fst4w-1800";
  }
  return "wspr-2";
}

std::optional<DigitalMode> ParseModeWord(std::string_view word) {
  std::string lower(word);
  // Only the input is lowered, so the texts in ModeWord must stay in small letters to be found.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const DigitalMode mode : AllDigitalModes)
    if (lower == ModeWord(mode)) return mode;
  return std::nullopt;
}

bool IsWspr(DigitalMode mode) { return mode == DigitalMode::Wspr2; }

std::int32_t PeriodSeconds(DigitalMode mode) {
  switch (mode) {
    case DigitalMode::Wspr2: return 120;
    case DigitalMode::Fst4w120: return 120;
    case DigitalMode::Fst4w300: return 300;
    case DigitalMode::Fst4w900: return 900;
    case DigitalMode::Fst4w1800: return 1800;
  }
  return 120;
}

std::int32_t SymbolCount(DigitalMode mode) { return IsWspr(mode) ? 162 : 160; }

std::int32_t SamplesPerSymbol(DigitalMode mode) {
  switch (mode) {
    case DigitalMode::Wspr2: return 8192;
    case DigitalMode::Fst4w120: return 8200;
    case DigitalMode::Fst4w300: return 21'504;
    case DigitalMode::Fst4w900: return 66'560;
    case DigitalMode::Fst4w1800: return 134'400;
  }
  return 8192;
}

double ToneSpacingHz(DigitalMode mode) { return SymbolClockRate / static_cast<double>(SamplesPerSymbol(mode)); }

// The count is widened first because the product outgrows 32 bits: FST4W-1800 gives 160 * 134400 *
// 250000, about 5.4e12.
std::int64_t TransmissionNs(DigitalMode mode) {
  // A 12000 Hz sample is 250000/3 ns; the product first, so only the sum is rounded (down).
  return std::int64_t{SymbolCount(mode)} * SamplesPerSymbol(mode) * 250'000 / 3;
}

std::int64_t NextStartNs(DigitalMode mode, std::int64_t nowNs, std::int64_t leadNs) {
  // Unix time counts no leap seconds, so every UTC minute is a multiple of 60 s
  // since the epoch and a period's boundary a multiple of the period.
  const std::int64_t periodNs = std::int64_t{PeriodSeconds(mode)} * 1'000'000'000;
  // The earliest boundary allowed, since the start itself comes StartDelayNs later. For WSPR-2 at
  // 120 s with a lead of 2 s this is 121 s; the boundary at 120 s is too early, so 240 s is taken
  // and the start is 241 s.
  const std::int64_t earliest = nowNs + leadNs - StartDelayNs;
  std::int64_t boundary = earliest / periodNs * periodNs;  // rounds toward zero
  if (boundary < earliest) boundary += periodNs;
  return boundary + StartDelayNs;
}

std::int32_t PeriodsBetweenStarts(DigitalMode mode, std::int32_t intervalMinutes) {
  const std::int32_t period = PeriodSeconds(mode);
  // Division rounding up, with at least one period: 20 minutes of FST4W-900 give (1200 + 899) /
  // 900 = 2 periods. A negative interval counts as 0.
  return std::max(1, (std::max(intervalMinutes, 0) * 60 + period - 1) / period);
}

}  // namespace vorel::digital
