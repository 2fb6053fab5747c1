#pragma once

// What a grabber receives from a transmission, read from the simulator's
// event log: when the carrier is on, and on which of two frequencies.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/SimEventLog.h"

namespace vorel::preview {

// How the two lines become a signal on the air.
enum class PreviewMode : std::uint8_t {
  Qrss,   // the key switches one carrier
  Dfcw,   // the key switches the carrier; the PTT/DFCW line off = the tone, on = the tone shifted
  Fskcw,  // the key line holds the carrier for the whole text; the PTT/DFCW line on = shifted (the Morse key up, FSK normal)
  Digital,  // "digital start" to "digital end" the symbols sound (WSPR, FST4W), each on one of four tones
};

// A stretch of time on the run's own timeline: the simulated clock's time of
// day at its start plus the elapsed time, so midnight does not wrap it.
struct Span {
  std::int64_t StartMs = 0;
  std::int64_t EndMs = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

struct Traces {
  std::vector<Span> Tone;     // on tone_hz; QRSS: the only frequency
  std::vector<Span> Shifted;  // on tone_hz + shift_hz (above or below)
  // Digital: when each of the four tones sounds (SplitIntoSymbols); Tone and Shifted stay empty.
  std::array<std::vector<Span>, 4> Symbols;
  bool TwoLines = false;
  std::int64_t RunStartMs = 0;  // where the simulated clock started
  std::int64_t RunEndMs = 0;    // where it stood at the end
};

// The carrier of a run that started at startMs (time of day) and ended
// endElapsedMs later; a carrier still on at the end is cut there.
Traces TracesFromLog(std::span<const engine::SimEvent> events, std::int32_t startMs, std::int64_t endElapsedMs,
                     PreviewMode mode);

// Each transmission of a digital run (a span of Tone, from its first
// symbol's instant: "digital start ...") cut into its symbols, symbolSamples long at
// digital::SymbolClockRate each, into Symbols by their tones; a transmission
// cut short keeps the symbols it sent.
void SplitIntoSymbols(Traces& traces, std::span<const std::uint8_t> symbols, std::int32_t symbolSamples);

// Mean amplitude (0 to 1) of a carrier keyed during spans, in each of
// `columns` pixel columns of msPerColumn from fromMs. Each edge is shaped as
// the sound card shapes it, by a raised-cosine ramp of rampMs centred on the
// edge, so a column only partly keyed is drawn as bright as the fraction of
// it the key is down, and the picture's edges lie where the file's do.
std::vector<double> ColumnLevels(std::span<const Span> spans, std::int64_t fromMs, double msPerColumn, int columns,
                                 std::int32_t rampMs);

}  // namespace vorel::preview
