#include "hw/audio/ToneGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorel::hw::audio {

namespace {

std::int64_t Even(double samples) {
  const auto n = static_cast<std::int64_t>(std::max(0.0, samples));
  return n + n % 2;
}

// At least one whole period of the lowest tone that can sound in any mode
// (the mode can change between transmissions), even.
std::int64_t RampLength(double rampMs, double lowestHz, std::int32_t rate) {
  const double period = std::ceil(rate / std::max(1.0, lowestHz));
  return Even(std::max(period, std::round(std::max(0.0, rampMs) * rate / 1000.0)));
}

std::int64_t GlideLength(double glideMs, std::int32_t rate) {
  return Even(std::round(std::max(0.0, glideMs) * rate / 1000.0));
}

// The raised cosine sampled at half-sample offsets: Rise(k) + Rise(n-1-k) = 1,
// so a rise and a fall n samples apart sum to exactly the step, and a glide
// spends as much of its length above its middle as below.
double Rise(std::int64_t k, std::int64_t n) {
  const double x = (static_cast<double>(k) + 0.5) / static_cast<double>(n);
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

}  // namespace

std::uint64_t ToneGenerator::PhaseIncrement(double hz, std::int32_t sampleRate) {
  const long double turns = std::clamp(static_cast<long double>(hz) / sampleRate, 0.0L, 0.5L);
  return static_cast<std::uint64_t>(std::llroundl(turns * 0x1p63L)) * 2;
}

ToneGenerator::ToneGenerator(const SignalSettings& s)
    : FSampleRate(s.SampleRate),
      FLowestHz(std::min(s.ToneHz, s.ToneHz + s.ShiftHz)),
      FLevel(std::clamp(s.Level, 0.0, 1.0)),
      FUnshifted(PhaseIncrement(s.ToneHz, s.SampleRate)),
      FShifted(PhaseIncrement(s.ToneHz + s.ShiftHz, s.SampleRate)),
      FLeadSamples(std::max(RampLength(s.RampMs, FLowestHz, s.SampleRate), GlideLength(s.GlideMs, s.SampleRate))),
      FIncrement(FUnshifted),
      FDigitalFall(std::max<std::int64_t>(1, std::llround(DigitalFallMs * s.SampleRate / 1000.0))) {
  SetShape({s.Mode, s.RampMs, s.GlideMs, s.Digital});
}

void ToneGenerator::SetShape(const SignalShape& shape) {
  FMode = shape.Mode;
  FDigital = shape.Digital;
  FRampSamples = std::min(RampLength(shape.RampMs, FLowestHz, FSampleRate), FLeadSamples);
  FGlideSamples = std::min(GlideLength(shape.GlideMs, FSampleRate), FLeadSamples);
}

void ToneGenerator::AddStep(FrequencyStep step) {
  // Kept in sample order; a later step at the same sample wins. Almost always the last.
  std::size_t at = FSteps.size();
  while (at > 0 && FSteps[at - 1].Sample > step.Sample) --at;
  FSteps.insert(at, step);
}

void ToneGenerator::Change(const LineChange& change) {
  const bool rise = change.Key && !FKey;
  const bool fall = !change.Key && FKey;
  if (FMode != SignalMode::Digital) {
    if (fall) FallDigital(std::max(change.Sample, FLastSample));
    ChangeTone(change);
    return;
  }
  if (fall && FToneOn) ChangeTone({change.Sample, false, FPtt});
  const std::int64_t sample = std::max(change.Sample, FLastSample);
  if (fall) FallDigital(sample);
  if (rise) StartDigital(sample);
  if (rise || fall) FLastEdge = sample;
  FKey = change.Key;
  FPtt = change.Ptt;
  FLastSample = std::max(FLastSample, sample);
}

void ToneGenerator::StartDigital(std::int64_t sample) {
  if (!FDigital) return;  // nothing built to play: silence
  // The free slot, else the one that ends first: three starts within a fall cut the oldest short.
  const auto ends = [](const DigitalBurst& b) { return b.Signal ? b.End() : std::numeric_limits<std::int64_t>::min(); };
  DigitalBurst& slot = *std::ranges::min_element(FBursts, {}, ends);
  slot = {FDigital, sample, sample, 0, std::numeric_limits<std::int64_t>::max(), FDigitalFall};
  if (sample < FPosition) {
    slot.RiseStart = FPosition;
    slot.RiseLength = FDigitalFall;
    FLastSample = FPosition;
    ++FLate;
  }
  FDigitalEnd = slot.End();
}

void ToneGenerator::FallDigital(std::int64_t sample) {
  const std::int64_t at = std::max(sample, FPosition);
  bool cut = false;
  for (DigitalBurst& b : FBursts) {
    if (!b.Signal || b.FallStart != std::numeric_limits<std::int64_t>::max() || b.End() <= at) continue;
    b.FallStart = at;
    FDigitalEnd = b.End();
    cut = true;
  }
  if (cut && at > sample) ++FLate;
  if (cut) FLastSample = std::max(FLastSample, at);
}

std::int64_t ToneGenerator::DigitalBurst::End() const {
  const std::int64_t whole = Start + Signal->TotalSamples();
  return FallStart == std::numeric_limits<std::int64_t>::max() ? whole : std::min(whole, FallStart + FallLength);
}

double ToneGenerator::DigitalBurst::Envelope(std::int64_t sample) const {
  double envelope = 1;
  if (sample - RiseStart < RiseLength) envelope = Rise(sample - RiseStart, RiseLength);
  if (sample >= FallStart) envelope *= Rise(FallLength - 1 - (sample - FallStart), FallLength);
  return envelope;
}

void ToneGenerator::AddDigital(std::int64_t first, std::span<float> out) {
  const std::int64_t last = first + std::ssize(out);
  for (DigitalBurst& b : FBursts) {
    if (!b.Signal) continue;
    const std::int64_t end = std::min(last, b.End());
    for (std::int64_t at = std::max(first, b.RiseStart); at < end;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(end - at, std::ssize(FDigitalBlock)));
      const auto block = std::span(FDigitalBlock).first(n);
      b.Signal->Render(at - b.Start, block);
      float* into = out.data() + (at - first);
      if (at >= b.RiseStart + b.RiseLength && b.FallStart >= at + static_cast<std::int64_t>(n)) {
        for (std::size_t k = 0; k < n; ++k) into[k] += block[k];
      } else {
        for (std::size_t k = 0; k < n; ++k)
          into[k] += static_cast<float>(b.Envelope(at + static_cast<std::int64_t>(k)) * block[k]);
      }
      at += static_cast<std::int64_t>(n);
    }
    if (b.End() <= last) b.Signal.reset();
  }
}

void ToneGenerator::ChangeTone(const LineChange& change) {
  const bool wasOn = FToneOn;
  const bool isOn = change.Key;
  const bool shifted = Shifted(change.Ptt);
  std::int64_t sample = std::max(change.Sample, FLastSample);
  // A ramp or a glide begins half its length before its sample; that sample must still be to come.
  // The lines change one at a time: a frequency change on the sample of a rise belongs to the whole rise.
  const bool onRise = wasOn && isOn && sample == FLastEdge && FLastRiseStart >= FPosition;
  const bool glide = wasOn && isOn && shifted != FShiftGiven && !onRise && FGlideSamples > 0;
  const std::int64_t lead = wasOn != isOn ? FRampSamples / 2 : glide ? FGlideSamples / 2 : 0;
  if (sample - lead < FPosition) {
    sample = FPosition + lead;
    ++FLate;
  }
  const std::uint64_t increment = IncrementFor(shifted);
  if (wasOn && !isOn && sample == FLastStepAt) {
    // The other order: the frequency changed on the sample of the fall. The fall stays on its own.
    for (std::size_t i = FSteps.size(); i-- > 0;) {
      const FrequencyStep& f = FSteps[i];
      if (f.Sample != FLastStep.Sample || f.Glide != FLastStep.Glide || f.Increment != FLastStep.Increment) continue;
      if (f.Sample >= FPosition) FSteps.erase(i);
      break;
    }
  }
  FLastStepAt = -1;
  if (wasOn != isOn) {
    const std::int64_t start = sample - FRampSamples / 2;
    FRamps.push_back({start, FRampSamples, isOn ? +1 : -1});
    FLastEdge = sample;
    FSoundEnd = start + FRampSamples;
    FLastRiseStart = isOn ? start : -1;
    if (isOn) AddStep({start, increment, 0});  // the burst starts on its own frequency
  } else if (isOn && shifted != FShiftGiven) {
    if (onRise) {
      AddStep({FLastRiseStart, increment, 0});
    } else {
      FLastStep = glide ? FrequencyStep{sample - FGlideSamples / 2, increment, FGlideSamples}
                        : FrequencyStep{sample, increment, 0};
      FLastStepAt = sample;
      AddStep(FLastStep);
    }
  }
  FKey = change.Key;
  FPtt = change.Ptt;
  FToneOn = isOn;
  FShiftGiven = shifted;
  FLastSample = sample;
}

void ToneGenerator::Begin(const FrequencyStep& step) {
  if (step.Glide <= 0) {
    FIncrement = step.Increment;
    FGlideLength = 0;
    return;
  }
  FGlideFrom = FIncrement;  // from where a glide under way has got to
  FGlideTo = step.Increment;
  FGlideStart = step.Sample;
  FGlideLength = step.Glide;
}

std::uint64_t ToneGenerator::Gliding() {
  const std::int64_t k = FPosition - FGlideStart;
  if (k >= FGlideLength) {
    FGlideLength = 0;
    return FGlideTo;
  }
  // Two's complement: the difference of two increments below half a turn is exact as a signed number.
  const auto delta = static_cast<double>(static_cast<std::int64_t>(FGlideTo - FGlideFrom));
  return FGlideFrom + static_cast<std::uint64_t>(std::llround(delta * Rise(k, FGlideLength)));
}

void ToneGenerator::Render(std::span<float> out) {
  const std::int64_t first = FPosition;
  RenderTone(out);
  AddDigital(first, out);
}

void ToneGenerator::RenderTone(std::span<float> out) {
  constexpr double TurnToRadians = 2.0 * std::numbers::pi / 0x1p64;
  const auto sine = [this] { return std::sin(static_cast<double>(static_cast<std::int64_t>(FPhase)) * TurnToRadians); };
  std::size_t i = 0;
  while (i < out.size()) {
    while (!FSteps.empty() && FSteps.front().Sample <= FPosition) {
      Begin(FSteps.front());
      FSteps.pop_front();
    }
    // Up to the next ramp or frequency step the envelope and the frequency are flat: silence or the steady tone.
    if (FGlideLength == 0 && (FRamps.empty() || FRamps.front().Start > FPosition)) {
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
    for (std::size_t r = 0; r < FRamps.size();) {
      const Ramp& ramp = FRamps[r];
      const std::int64_t k = FPosition - ramp.Start;
      if (k < 0) break;  // ramps are in order: none after this has begun
      if (k >= ramp.Length) {
        FBase += ramp.Sign;
        envelope += ramp.Sign;
        FRamps.erase(r);
        continue;
      }
      envelope += ramp.Sign * Rise(k, ramp.Length);
      ++r;
    }
    if (FGlideLength > 0) FIncrement = Gliding();
    out[i++] = envelope <= 0.0 ? 0.0f : static_cast<float>(FLevel * envelope * sine());
    FPhase += FIncrement;
    ++FPosition;
  }
}

}  // namespace vorel::hw::audio
