#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "digital/DigitalMode.h"

namespace vorel::digital {

struct DigitalSignalSettings {
  std::int32_t SampleRate = 48'000;
  double AudioHz = 1500.0;  // what the decoders report: WSPR the centre of the four tones, FST4W tone 0
  double Level = 0.5;       // peak amplitude, 0..1 of full scale
};

// Why the settings cannot sound the mode's tones (a rate that is not
// positive, a tone at or below 0 Hz or at or above half the rate, a level
// outside 0..1); empty when they can.
std::string SignalProblem(DigitalMode mode, const DigitalSignalSettings& settings);

// The samples of one digital transmission, at any rate. Sample 0 starts the
// first symbol; the transmission lasts SymbolCount symbols of the mode.
//
// - WSPR-2: 4-FSK with continuous phase. FST4W: 4-GFSK with BT = 2.0, the
//   first and last quarter symbol ramped with a raised cosine. WSPR-2 gets a
//   10 ms raised-cosine rise and fall, which keeps the key clicks of a hard
//   start off the band and leaves the first symbol whole for the decoder.
// - Every sample follows from its index by exact integer arithmetic: the
//   carrier's phase (2^64 to a turn) is the index times the increment, the
//   symbol and the place in it a quotient and a remainder. No rounding is
//   carried from sample to sample, so the last symbol of a 30-minute
//   transmission is as exact as the first. A tone step changes the phase by a whole number of
//   turns over a symbol (the spacing is the symbol rate), so only the phase
//   within the current symbol matters.
// - The Gaussian pulse of FST4W spreads a tone step over neighbouring
//   symbols. Its phase is that of plain FSK plus, at each symbol boundary,
//   the step times a correction e(y) of the distance y to the boundary
//   (the integral of the smoothed step minus that of the sharp one), which
//   vanishes beyond half a symbol. The first and last symbols are taken as
//   held beyond the transmission, so the ramps carry no frequency sweep.
// Render may be called for any block in any order, from any thread: it
// changes nothing.
class DigitalSignal {
 public:
  // symbols: SymbolCount(mode) values 0..3; settings without a SignalProblem
  // (std::invalid_argument otherwise).
  DigitalSignal(DigitalMode mode, std::span<const std::uint8_t> symbols, const DigitalSignalSettings& settings);

  std::int64_t TotalSamples() const { return FTotal; }
  // The frequency of tone 0..3 in hertz.
  double ToneHz(int tone) const;
  // Samples first .. first + out.size() - 1; zero outside the transmission.
  void Render(std::int64_t first, std::span<float> out) const;

 private:
  double Correction(double y) const;

  DigitalMode FMode;
  DigitalSignalSettings FSettings;
  std::vector<std::int8_t> FTones;  // with the first and last held one symbol beyond
  std::int64_t FClockPerSymbol;     // a symbol in units of 1/(12000 * rate) s
  std::int64_t FClockPerSample;     // a sample in the same units
  std::int64_t FTotal;
  double FBaseHz;             // tone 0
  std::uint64_t FIncrement;   // of the carrier's phase per sample, 2^64 to a turn
  double FRampSymbols;        // rise and fall, in symbols
  std::vector<double> FCorrection;  // e(y) for y from 0 to 1/2 symbol
};

}  // namespace vorel::digital
