#include "hw/audio/ToneGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorel::hw::audio {

namespace {

// At least one whole period of the lowest tone that can sound in any mode
// (the mode can change between transmissions, the ramp cannot), even.
std::int64_t RampLength(const SignalSettings& s) {
  const double lowest = std::max(1.0, std::min(s.ToneHz, s.ToneHz + s.ShiftHz));
  const double period = std::ceil(s.SampleRate / lowest);
  const double wanted = std::round(std::max(0.0, s.RampMs) * s.SampleRate / 1000.0);
  const auto samples = static_cast<std::int64_t>(std::max(period, wanted));
  return samples + samples % 2;
}

}  // namespace

std::uint64_t ToneGenerator::PhaseIncrement(double hz, std::int32_t sampleRate) {
  const long double turns = std::clamp(static_cast<long double>(hz) / sampleRate, 0.0L, 0.5L);
  return static_cast<std::uint64_t>(std::llroundl(turns * 0x1p63L)) * 2;
}

ToneGenerator::ToneGenerator(const SignalSettings& s)
    : FMode(s.Mode),
      FLevel(std::clamp(s.Level, 0.0, 1.0)),
      FUnshifted(PhaseIncrement(s.ToneHz, s.SampleRate)),
      FShifted(PhaseIncrement(s.ToneHz + s.ShiftHz, s.SampleRate)),
      FRampSamples(RampLength(s)),
      FIncrement(FUnshifted) {
  // Raised cosine sampled at half-sample offsets: shape[k] + shape[R-1-k] = 1,
  // so a rise and a fall R samples apart sum to exactly the step.
  FRampShape.resize(static_cast<std::size_t>(FRampSamples));
  for (std::int64_t k = 0; k < FRampSamples; ++k) {
    const double x = (static_cast<double>(k) + 0.5) / static_cast<double>(FRampSamples);
    FRampShape[static_cast<std::size_t>(k)] = 0.5 - 0.5 * std::cos(std::numbers::pi * x);
  }
}

void ToneGenerator::AddStep(FrequencyStep step) {
  // Kept in sample order; a later step at the same sample wins.
  const auto at = std::upper_bound(FSteps.begin(), FSteps.end(), step.Sample,
                                   [](std::int64_t s, const FrequencyStep& f) { return s < f.Sample; });
  FSteps.insert(at, step);
}

void ToneGenerator::Change(const LineChange& change) {
  const bool wasOn = Carrier(FKey);
  const bool isOn = Carrier(change.Key);
  std::int64_t sample = std::max(change.Sample, FLastSample);
  // A ramp begins half its length before the edge; that sample must still be to come.
  if (wasOn != isOn && sample - FRampSamples / 2 < FPosition) {
    sample = FPosition + FRampSamples / 2;
    ++FLate;
  } else if (sample < FPosition) {
    sample = FPosition;
    ++FLate;
  }
  const std::uint64_t increment = IncrementFor(Shifted(change.Ptt));
  if (wasOn != isOn) {
    FRamps.push_back({sample - FRampSamples / 2, isOn ? +1 : -1});
    FLastEdge = sample;
    if (isOn) AddStep({sample - FRampSamples / 2, increment});  // the burst starts on its own frequency
  } else if (isOn && Shifted(change.Ptt) != FShiftGiven) {
    AddStep({sample, increment});
  }
  FKey = change.Key;
  FPtt = change.Ptt;
  FShiftGiven = Shifted(change.Ptt);
  FLastSample = sample;
}

void ToneGenerator::Render(std::span<float> out) {
  constexpr double TurnToRadians = 2.0 * std::numbers::pi / 0x1p64;
  const auto sine = [this] { return std::sin(static_cast<double>(static_cast<std::int64_t>(FPhase)) * TurnToRadians); };
  std::size_t i = 0;
  while (i < out.size()) {
    while (!FSteps.empty() && FSteps.front().Sample <= FPosition) {
      FIncrement = FSteps.front().Increment;
      FSteps.pop_front();
    }
    // Up to the next ramp or frequency step the envelope is flat: silence or the steady tone.
    if (FRamps.empty() || FRamps.front().Start > FPosition) {
      std::int64_t next = FPosition + static_cast<std::int64_t>(out.size() - i);
      if (!FRamps.empty()) next = std::min(next, FRamps.front().Start);
      if (!FSteps.empty()) next = std::min(next, FSteps.front().Sample);
      const auto n = static_cast<std::size_t>(next - FPosition);
      if (FBase == 0) {
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i), n, 0.0f);
        FPhase += FIncrement * n;  // the phase runs on through the silence, modulo a turn
      } else {
        for (std::size_t k = i; k < i + n; ++k, FPhase += FIncrement) out[k] = static_cast<float>(FLevel * sine());
      }
      i += n;
      FPosition = next;
      continue;
    }
    double envelope = FBase;
    for (auto ramp = FRamps.begin(); ramp != FRamps.end();) {
      const std::int64_t k = FPosition - ramp->Start;
      if (k < 0) break;  // ramps are in order: none after this has begun
      if (k >= FRampSamples) {
        FBase += ramp->Sign;
        envelope += ramp->Sign;
        ramp = FRamps.erase(ramp);
        continue;
      }
      envelope += ramp->Sign * FRampShape[static_cast<std::size_t>(k)];
      ++ramp;
    }
    out[i++] = envelope <= 0.0 ? 0.0f : static_cast<float>(FLevel * envelope * sine());
    FPhase += FIncrement;
    ++FPosition;
  }
}

}  // namespace vorel::hw::audio
