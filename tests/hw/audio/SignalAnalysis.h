#pragma once

// Measuring a recorded or rendered tone: its frequency, phase and envelope,
// independently of the generator that made it.

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vorel::testing_support {

struct Sound {
  std::int32_t Rate = 0;
  std::vector<double> Samples;  // the first channel
};

inline Sound ReadSound(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) throw std::runtime_error(path.string() + ": " + sf_strerror(nullptr));
  std::vector<double> frames(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t read = sf_readf_double(file, frames.data(), info.frames);
  sf_close(file);
  Sound sound{info.samplerate, {}};
  for (sf_count_t i = 0; i < read; ++i) sound.Samples.push_back(frames[static_cast<std::size_t>(i * info.channels)]);
  return sound;
}

// Frequency from the rising zero crossings in [begin, end), each placed by
// linear interpolation between its two samples; nothing without two crossings.
inline std::optional<double> ZeroCrossingHz(const Sound& s, std::int64_t begin, std::int64_t end) {
  double first = -1;
  double last = -1;
  std::int64_t count = 0;
  for (std::int64_t n = begin; n + 1 < end; ++n) {
    const double a = s.Samples[static_cast<std::size_t>(n)];
    const double b = s.Samples[static_cast<std::size_t>(n + 1)];
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(n) + a / (a - b);
      if (first < 0) first = at;
      last = at;
      ++count;
    }
  }
  if (count < 2) return std::nullopt;
  return static_cast<double>(count - 1) * s.Rate / (last - first);
}

// x(n) ~ Amplitude * sin(2 pi hz n / rate + Phase) over [begin, end), by least squares.
struct SineFit {
  double Amplitude = 0;
  double Phase = 0;  // radians at sample 0
  double Hz = 0;
  std::int32_t Rate = 0;
  double At(double n) const { return std::sin(2 * std::numbers::pi * Hz * n / Rate + Phase); }
  double PhaseAt(double n) const { return 2 * std::numbers::pi * Hz * n / Rate + Phase; }
};

inline SineFit FitSine(const Sound& s, std::int64_t begin, std::int64_t end, double hz) {
  double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
  for (std::int64_t n = begin; n < end; ++n) {
    const double w = 2 * std::numbers::pi * hz * static_cast<double>(n) / s.Rate;
    const double si = std::sin(w), co = std::cos(w), x = s.Samples[static_cast<std::size_t>(n)];
    ss += si * si, sc += si * co, cc += co * co, xs += x * si, xc += x * co;
  }
  const double det = ss * cc - sc * sc;
  const double a = (xs * cc - xc * sc) / det;  // x ~ a sin + b cos
  const double b = (xc * ss - xs * sc) / det;
  return {std::hypot(a, b), std::atan2(b, a), hz, s.Rate};
}

// The phase difference a - b folded into (-pi, pi].
inline double PhaseDifference(double a, double b) {
  return std::remainder(a - b, 2 * std::numbers::pi);
}

}  // namespace vorel::testing_support
