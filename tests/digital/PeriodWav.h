#pragma once

// A whole period as the decoders read it: 12000 Hz, 16-bit mono, starting on
// the period's boundary, the transmission 1 s in; white noise added when asked.

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "digital/DigitalSignal.h"

namespace vorel::testing_support {

// Noise of this standard deviation (of full scale) leaves room for its peaks in 16 bits.
inline constexpr double NoiseSigma = 0.05;

// The signal's level for a signal-to-noise ratio in 2500 Hz over NoiseSigma
// noise, which spreads over the 6000 Hz of a 12000 Hz file: a sine's power is
// level^2 / 2.
inline double LevelForSnr(double snrDb) {
  return std::sqrt(2 * std::pow(10.0, snrDb / 10) * NoiseSigma * NoiseSigma * 2500.0 / 6000.0);
}

inline void WritePeriodWav(const std::filesystem::path& path, const digital::DigitalSignal& signal,
                           digital::DigitalMode mode, bool noise) {
  constexpr std::int32_t Rate = 12'000;
  SF_INFO info{};
  info.samplerate = Rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error(path.string() + ": " + sf_strerror(nullptr));
  std::mt19937_64 random(20'261'231);  // the same noise every run
  std::normal_distribution<double> gauss(0.0, NoiseSigma);
  const std::int64_t total = std::int64_t{digital::PeriodSeconds(mode)} * Rate;
  std::vector<float> block(Rate);
  for (std::int64_t at = 0; at < total; at += Rate) {
    signal.Render(at - Rate, block);  // the first symbol 1 s after the boundary
    if (noise)
      for (float& x : block) x += static_cast<float>(gauss(random));
    if (sf_writef_float(file, block.data(), Rate) != Rate) {
      sf_close(file);
      throw std::runtime_error(path.string() + ": cannot write");
    }
  }
  if (sf_close(file) != 0) throw std::runtime_error(path.string() + ": cannot finish");
}

}  // namespace vorel::testing_support
