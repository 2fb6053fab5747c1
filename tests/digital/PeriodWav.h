#pragma once

// White noise added to a rendered period, for the decoders at their limits.

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "hw/audio/SignalAnalysis.h"

namespace vorel::testing_support {

// Noise of this standard deviation (of full scale) leaves room for its peaks in 16 bits.
inline constexpr double NoiseSigma = 0.05;

// The signal's level for a signal-to-noise ratio in 2500 Hz over NoiseSigma
// noise, which spreads over the 6000 Hz of a 12000 Hz file: a sine's power is
// level^2 / 2.
inline double LevelForSnr(double snrDb) {
  return std::sqrt(2 * std::pow(10.0, snrDb / 10) * NoiseSigma * NoiseSigma * 2500.0 / 6000.0);
}

// Rewrites the mono 16-bit file with NoiseSigma of white Gaussian noise added.
inline void AddNoise(const std::filesystem::path& path) {
  const Sound sound = ReadSound(path);
  SF_INFO info{};
  info.samplerate = sound.Rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error(path.string() + ": " + sf_strerror(nullptr));
  std::mt19937_64 random(20'261'231);  // the same noise every run
  std::normal_distribution<double> gauss(0.0, NoiseSigma);
  std::vector<double> noisy(sound.Samples);
  for (double& x : noisy) x += gauss(random);
  const auto frames = static_cast<sf_count_t>(noisy.size());
  const bool written = sf_writef_double(file, noisy.data(), frames) == frames;
  if (sf_close(file) != 0 || !written) throw std::runtime_error(path.string() + ": cannot write");
}

}  // namespace vorel::testing_support
