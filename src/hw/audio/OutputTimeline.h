#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace vorel::hw::audio {

// Which sample leaves the sound card at which instant, reckoned from the
// output time the device reports for the first sample of each buffer.
//
// A line through the readings of the last buffers smooths them (the delay a
// sound server reports moves in steps of its own period) by medians, which
// the seconds a server's reported delay wanders off do not move, and follows
// the card's clock as it drifts. It depends on the readings alone: no clock,
// no device, no thread, so it is the same in a test as in the callback, where
// it runs without locks or allocations.
class OutputTimeline {
 public:
  // Readings that agree this closely, this many in a row at the device's pace,
  // make the timeline steady (a sound server's start-up does not).
  static constexpr int SteadyCount = 4;
  static constexpr double SteadyNs = 2e6;
  // A reading this far from the estimate is a new timeline (the device
  // restarted after an underrun): taken as it is.
  static constexpr double RestartNs = 20e6;
  // A reading further than this from the estimate is counted as off the line.
  static constexpr double OffLineNs = 0.3e6;

  explicit OutputTimeline(std::int32_t sampleRate) : FSampleRate(sampleRate) {}

  // One buffer: when its callback ran, its first sample, that sample's output
  // time, and its length in samples. Times are CLOCK_MONOTONIC ns.
  void Add(std::int64_t callbackNs, std::int64_t firstSample, std::int64_t firstSampleNs,
           std::int64_t frames) noexcept;

  bool Measured() const noexcept { return FMeasured; }
  // Steady once, steady for good: a later stretch off the line is followed, not a new start-up.
  bool Steady() const noexcept { return FSteady; }
  std::int64_t OffLine() const noexcept { return FOffLine; }
  // The output time of a sample, and the sample whose output time an instant is.
  double TimeOfSample(std::int64_t sample) const noexcept;
  std::int64_t SampleAt(std::int64_t instantNs) const noexcept;

 private:
  double OriginAt(double sample) const noexcept;

  std::int32_t FSampleRate;
  double FOriginNs = 0;     // the output time of sample 0 as the recent buffers tell it, at FFitSample
  double FOriginSlope = 0;  // ns of origin per sample: the card's rate against CLOCK_MONOTONIC
  double FFitSample = 0;
  std::array<std::pair<double, double>, 1024> FWindow{};  // (sample, origin ns) of the last buffers
  std::array<double, 1024> FScratchMedian{};
  struct TrendSums {  // of (sample, origin) since the timeline began, from its first reading
    double X0 = 0, Y0 = 0, N = 0, X = 0, Y = 0, XX = 0, XY = 0;
  } FTrend;
  std::size_t FWindowNext = 0;
  std::size_t FWindowCount = 0;
  bool FMeasured = false;
  bool FSteady = false;
  int FSteadyReadings = 0;
  std::int64_t FLastCallbackNs = 0;
  std::int64_t FLastFrames = 0;
  std::int64_t FOffLine = 0;
};

}  // namespace vorel::hw::audio
