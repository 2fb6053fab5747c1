#include "digital/DigitalSignal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace vorel::digital {

namespace {

constexpr double GfskBt = 2.0;
constexpr double WsprRampSeconds = 0.010;
constexpr double Fst4wRampSymbols = 0.25;
// e(y) sampled over half a symbol; linear interpolation between the points
// is exact to about 1e-8 of a turn, far below a 16-bit sample's step.
constexpr std::size_t CorrectionPoints = 4096;
constexpr double TwoToThe64 = 18446744073709551616.0;
constexpr double TwoToThe60 = 1152921504606846976.0;

// Turns (within +-8) to the phase, 2^64 to a turn: the whole turns fall off
// the top, 2^-60 of a turn is the step.
std::uint64_t TurnsToPhase(double turns) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(turns * TwoToThe60)) << 4;
}

// sin and cos at 2^SineBits points of the turn; between them the angle
// addition formula with Taylor terms small enough for double precision
// (the remainder is below 2 pi / 4096, so the first terms left out are
// below 1e-16).
constexpr int SineBits = 12;
struct SineTable {
  std::array<double, (1u << SineBits)> Sin{};
  std::array<double, (1u << SineBits)> Cos{};
  SineTable() {
    for (std::size_t i = 0; i < Sin.size(); ++i) {
      const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(Sin.size());
      Sin[i] = std::sin(angle);
      Cos[i] = std::cos(angle);
    }
  }
};

const SineTable Table;

double Sine(std::uint64_t phase) {
  const SineTable& table = Table;
  const auto i = static_cast<std::size_t>(phase >> (64 - SineBits));
  // Through a signed integer, which converts in one instruction: the remainder is below 2^52.
  const auto rest = static_cast<std::int64_t>(phase << SineBits >> SineBits);
  const double d = static_cast<double>(rest) * (2 * std::numbers::pi / TwoToThe64);
  const double d2 = d * d;
  const double sinD = d * (1 - d2 / 6 * (1 - d2 / 20));
  const double cosD = 1 - d2 / 2 * (1 - d2 / 12);
  return table.Sin[i] * cosD + table.Cos[i] * sinD;
}

// The Gaussian's standard deviation in symbols, from the pulse
// 1/2 [erf(c B (t + 1/2)) - erf(c B (t - 1/2))] with c = pi sqrt(2 / ln 2).
double GaussianSigma() { return std::sqrt(std::numbers::ln2) / (2 * std::numbers::pi * GfskBt); }

// The phase, in turns per unit tone step, the smoothed step adds to the
// sharp one at distance y from the boundary: sigma phi(y/sigma) - |y| Q(|y|/sigma).
double ExactCorrection(double y) {
  const double sigma = GaussianSigma();
  const double x = std::abs(y) / sigma;
  const double phi = std::exp(-x * x / 2) / std::sqrt(2 * std::numbers::pi);
  const double q = std::erfc(x / std::numbers::sqrt2) / 2;
  return sigma * phi - std::abs(y) * q;
}

double ToneZeroHz(DigitalMode mode, double audioHz) {
  return IsWspr(mode) ? audioHz - 1.5 * ToneSpacingHz(mode) : audioHz;
}

}  // namespace

std::string SignalProblem(DigitalMode mode, const DigitalSignalSettings& settings) {
  if (settings.SampleRate <= 0) return "a sample rate of " + std::to_string(settings.SampleRate) + " Hz";
  const double lowest = ToneZeroHz(mode, settings.AudioHz);
  const double highest = lowest + 3 * ToneSpacingHz(mode);
  if (!(lowest > 0) || !(highest < settings.SampleRate / 2.0))
    return std::string(ModeName(mode)) + "'s tones at " + std::to_string(settings.AudioHz) +
           " Hz do not fit between 0 Hz and half the sample rate of " + std::to_string(settings.SampleRate) + " Hz";
  if (!(settings.Level >= 0 && settings.Level <= 1)) return "a level outside 0 to 1 of full scale";
  return {};
}

DigitalSignal::DigitalSignal(DigitalMode mode, std::span<const std::uint8_t> symbols,
                             const DigitalSignalSettings& settings)
    : FMode(mode), FSettings(settings) {
  if (std::ssize(symbols) != SymbolCount(mode))
    throw std::invalid_argument(std::string(ModeName(mode)) + " sends " + std::to_string(SymbolCount(mode)) +
                                " symbols, not " + std::to_string(symbols.size()));
  if (std::ranges::any_of(symbols, [](std::uint8_t s) { return s > 3; }))
    throw std::invalid_argument("a symbol is a tone from 0 to 3");
  if (const std::string problem = SignalProblem(mode, settings); !problem.empty())
    throw std::invalid_argument(problem);

  const double spacing = ToneSpacingHz(mode);
  FBaseHz = ToneZeroHz(mode, settings.AudioHz);

  FTones.reserve(symbols.size() + 2);
  FTones.push_back(static_cast<std::int8_t>(symbols.front()));
  for (const std::uint8_t s : symbols) FTones.push_back(static_cast<std::int8_t>(s));
  FTones.push_back(static_cast<std::int8_t>(symbols.back()));

  // Time in units of 1 / (12000 * rate) s, so both a symbol and a sample are whole numbers of them.
  FClockPerSymbol = std::int64_t{SamplesPerSymbol(mode)} * settings.SampleRate;
  FClockPerSample = SymbolClockRate;
  const std::int64_t clockTotal = std::int64_t{SymbolCount(mode)} * FClockPerSymbol;
  FTotal = (clockTotal + FClockPerSample - 1) / FClockPerSample;

  FIncrement = static_cast<std::uint64_t>(FBaseHz / settings.SampleRate * TwoToThe64);  // below 2^63
  FRampSymbols = IsWspr(mode) ? WsprRampSeconds * spacing : Fst4wRampSymbols;

  if (!IsWspr(mode)) {
    FCorrection.resize(CorrectionPoints + 1);
    for (std::size_t i = 0; i <= CorrectionPoints; ++i)
      FCorrection[i] = ExactCorrection(0.5 * static_cast<double>(i) / CorrectionPoints);
  }
}

double DigitalSignal::ToneHz(int tone) const { return FBaseHz + tone * ToneSpacingHz(FMode); }

double DigitalSignal::Correction(double y) const {
  const double at = y * (2 * CorrectionPoints);
  if (at >= static_cast<double>(CorrectionPoints)) return 0;
  const auto i = static_cast<std::int64_t>(at);
  const double f = at - static_cast<double>(i);
  const auto j = static_cast<std::size_t>(i);
  return FCorrection[j] + f * (FCorrection[j + 1] - FCorrection[j]);
}

void DigitalSignal::Render(std::int64_t first, std::span<float> out) const {
  // Silence outside the transmission; [begin, end) of out is inside it.
  const std::int64_t size = std::ssize(out);
  const auto begin = static_cast<std::size_t>(std::clamp<std::int64_t>(-first, 0, size));
  const auto end = static_cast<std::size_t>(std::clamp<std::int64_t>(FTotal - first, 0, size));
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(begin), 0.0f);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::max(begin, end)), out.end(), 0.0f);
  if (begin >= end) return;

  const bool gfsk = !FCorrection.empty();
  const std::int64_t lastSymbol = SymbolCount(FMode) - 1;
  const double symbols = static_cast<double>(SymbolCount(FMode));
  const double perSymbol = 1.0 / static_cast<double>(FClockPerSymbol);
  // The symbol under way and the place in it, by integer arithmetic: a
  // division for the block's first sample, then a whole sample's step each.
  const std::int64_t start = first + static_cast<std::int64_t>(begin);
  std::int64_t k = start * FClockPerSample / FClockPerSymbol;
  std::int64_t within = start * FClockPerSample - k * FClockPerSymbol;
  // Unsigned arithmetic wraps at 2^64: the carrier's phase at sample n is n times the increment, exactly.
  std::uint64_t carrier = static_cast<std::uint64_t>(start) * FIncrement;
  for (std::size_t i = begin; i < end; ++i) {
    const double frac = static_cast<double>(within) * perSymbol;
    const auto index = static_cast<std::size_t>(k) + 1;  // FTones has one held symbol in front
    double turns = FTones[index] * frac;
    if (gfsk) {
      turns += frac < 0.5 ? (FTones[index] - FTones[index - 1]) * Correction(frac)
                          : (FTones[index + 1] - FTones[index]) * Correction(1 - frac);
    }
    const std::uint64_t phase = carrier + TurnsToPhase(turns);

    double envelope = 1;
    if (k == 0 || k == lastSymbol) {
      const double u = static_cast<double>(k) + frac;
      if (u < FRampSymbols)
        envelope = 0.5 * (1 - std::cos(std::numbers::pi * u / FRampSymbols));
      else if (symbols - u < FRampSymbols)
        envelope = 0.5 * (1 - std::cos(std::numbers::pi * (symbols - u) / FRampSymbols));
    }
    out[i] = static_cast<float>(FSettings.Level * envelope * Sine(phase));

    carrier += FIncrement;
    within += FClockPerSample;
    if (within >= FClockPerSymbol) {
      within -= FClockPerSymbol;
      ++k;
    }
  }
}

}  // namespace vorel::digital
