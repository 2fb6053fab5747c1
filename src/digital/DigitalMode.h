#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel::digital {

// The digital beacon modes. Every one sends a fixed number of symbols of
// four tones, the tone spacing equal to the symbol rate, starting 1 s after
// the boundary of its period of the UTC clock.
enum class DigitalMode : std::uint8_t { Wspr2, Fst4w120, Fst4w300, Fst4w900, Fst4w1800 };

inline constexpr DigitalMode AllDigitalModes[] = {DigitalMode::Wspr2, DigitalMode::Fst4w120, DigitalMode::Fst4w300,
                                                  DigitalMode::Fst4w900, DigitalMode::Fst4w1800};

// The signal's symbol clock is counted in samples at this rate; any other
// rate scales it.
inline constexpr std::int32_t SymbolClockRate = 12'000;
// The first symbol starts this long after the period's boundary.
inline constexpr std::int64_t StartDelayNs = 1'000'000'000;

const char* ModeName(DigitalMode mode);  // "WSPR-2", "FST4W-300" as the decoders show them
const char* ModeWord(DigitalMode mode);  // "wspr-2", "fst4w-300" as vorel.ini writes them
// A mode word in any case; nothing for anything else.
std::optional<DigitalMode> ParseModeWord(std::string_view word);

bool IsWspr(DigitalMode mode);
std::int32_t PeriodSeconds(DigitalMode mode);
std::int32_t SymbolCount(DigitalMode mode);
// Samples of one symbol at SymbolClockRate.
std::int32_t SamplesPerSymbol(DigitalMode mode);
// Symbol rate and tone spacing (they are the same), in hertz.
double ToneSpacingHz(DigitalMode mode);
// The whole transmission, first symbol to last, in nanoseconds (110.592 s for WSPR-2).
std::int64_t TransmissionNs(DigitalMode mode);

// The earliest start instant (a period's boundary + 1 s), in nanoseconds of
// UTC since the Unix epoch, that is at least leadNs after nowNs: the lead is
// what PTT and the sound card need before the first symbol.
std::int64_t NextStartNs(DigitalMode mode, std::int64_t nowNs, std::int64_t leadNs);

// Periods from one start to the next for a repeat interval in minutes (0:
// every period): the interval rounded up to whole periods, so a start always
// falls on a boundary (5 minutes of WSPR-2 become every third period, 6 minutes).
std::int32_t PeriodsBetweenStarts(DigitalMode mode, std::int32_t intervalMinutes);

}  // namespace vorel::digital
