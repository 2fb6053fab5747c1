#include "hw/audio/OutputTimeline.h"

#include <algorithm>
#include <cmath>

namespace vorel::hw::audio {

namespace {

constexpr double NsPerSecond = 1e9;
// The output times of the buffers of about the last 40 s make the estimate
// (1024 readings with PulseAudio's 37.5 ms periods). Its trend is taken once
// there are this many readings.
constexpr std::size_t MinTrendReadings = 32;
// The readings of one timeline lie within a few tens of microseconds of a
// line, but PulseAudio's reported delay wanders off at times: it steps by 1
// to 3 ms and walks back in steps over about 6 s, while the samples leave the
// sink at their steady pace (the recording of its monitor shows no step). So
// the level is the median of the window's readings, each carried to now
// along the trend, which such a stretch does not move; the trend is a line
// through every reading of the timeline. A timeline that really moved by less
// than RestartNs is followed once it holds more than half the window.
constexpr std::size_t MedianReadings = 256;

}  // namespace

double OutputTimeline::OriginAt(double sample) const noexcept {
  return FOriginNs + FOriginSlope * (sample - FFitSample);
}

void OutputTimeline::Add(std::int64_t callbackNs, std::int64_t firstSample, std::int64_t firstSampleNs,
                         std::int64_t frames) noexcept {
  const auto position = static_cast<double>(firstSample);
  const double origin = static_cast<double>(firstSampleNs) - position * NsPerSecond / FSampleRate;
  const double predicted = FMeasured ? OriginAt(position) : origin;
  // A sound server may take the first buffers and then hold the stream back
  // until its own buffer is full (PulseAudio's prebuffering through ALSA's
  // pulse plugin: about 1.5 s), so the readings of the first buffers say
  // nothing, though they agree among themselves: only buffers paced by the
  // device count towards steadiness, the time since the last one at least
  // half of what that one lasts.
  const bool paced = static_cast<double>(callbackNs - FLastCallbackNs) >
                     0.5 * static_cast<double>(FLastFrames) * NsPerSecond / FSampleRate;
  const bool consistent = FMeasured && paced && std::abs(origin - predicted) < SteadyNs;
  FLastCallbackNs = callbackNs;
  FLastFrames = frames;

  const double residual = std::abs(origin - predicted);
  if (FMeasured && residual > OffLineNs && residual <= RestartNs) ++FOffLine;
  if (!FMeasured || residual > RestartNs) FWindowCount = FWindowNext = 0;
  FWindow[FWindowNext] = {position, origin};
  FWindowNext = (FWindowNext + 1) % FWindow.size();
  FWindowCount = std::min(FWindowCount + 1, FWindow.size());
  const auto median = [this](std::size_t n) {  // of the first n of FScratchMedian
    const auto mid = FScratchMedian.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(FScratchMedian.begin(), mid, FScratchMedian.begin() + static_cast<std::ptrdiff_t>(n));
    return *mid;
  };
  // The trend by least squares over the whole timeline: a few seconds off the
  // line hardly tilt a line through minutes of readings.
  if (FWindowCount == 1) FTrend = {};
  if (FTrend.N == 0) FTrend.X0 = position, FTrend.Y0 = origin;
  const double tx = position - FTrend.X0, ty = origin - FTrend.Y0;
  FTrend.N += 1, FTrend.X += tx, FTrend.Y += ty, FTrend.XX += tx * tx, FTrend.XY += tx * ty;
  const double sxx = FTrend.N * FTrend.XX - FTrend.X * FTrend.X;
  FOriginSlope =
      FTrend.N >= MinTrendReadings && sxx > 0 ? (FTrend.N * FTrend.XY - FTrend.X * FTrend.Y) / sxx : 0.0;
  // The window's first FWindowCount places hold its readings, in whatever
  // order; a median of at most MedianReadings of them, evenly spread, is as
  // sure and costs a quarter.
  const std::size_t stride = (FWindowCount + MedianReadings - 1) / MedianReadings;
  std::size_t n = 0;
  for (std::size_t k = FWindowNext % stride; k < FWindowCount; k += stride)
    FScratchMedian[n++] = FWindow[k].second + FOriginSlope * (position - FWindow[k].first);
  FOriginNs = median(n);
  FFitSample = position;
  FMeasured = true;
  FSteadyReadings = consistent ? FSteadyReadings + 1 : 0;
  if (FSteadyReadings >= SteadyCount) FSteady = true;
}

double OutputTimeline::TimeOfSample(std::int64_t sample) const noexcept {
  const auto x = static_cast<double>(sample);
  return OriginAt(x) + x * NsPerSecond / FSampleRate;
}

std::int64_t OutputTimeline::SampleAt(std::int64_t instantNs) const noexcept {
  // instant = x * nominal + FOriginNs + FOriginSlope * (x - FFitSample), solved for x.
  const double nominal = NsPerSecond / FSampleRate;
  return std::llround((static_cast<double>(instantNs) - FOriginNs + FOriginSlope * FFitSample) /
                      (nominal + FOriginSlope));
}

}  // namespace vorel::hw::audio
