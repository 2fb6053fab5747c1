#include "hw/audio/AudioStream.h"

#include <pa_linux_alsa.h>
#include <portaudio.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "hw/audio/ProbeQuiet.h"

namespace vorel::hw::audio {

namespace {

constexpr double NsPerSecond = 1e9;
// The output times of the buffers of about the last 40 s make the estimate
// (1024 readings with PulseAudio's 37.5 ms periods). Its trend is taken once
// there are this many readings.
constexpr std::size_t MinTrendReadings = 32;
// A reading this far from the estimate is a new timeline (the device
// restarted after an underrun): taken as it is.
constexpr double RestartNs = 20e6;
// The readings of one timeline lie within a few tens of microseconds of a
// line, but PulseAudio's reported delay wanders off at times: it steps by 1
// to 3 ms and walks back in steps over about 6 s, while the samples leave the
// sink at their steady pace (the recording of its monitor shows no step). So
// the level is the median of the window's readings, each carried to now
// along the trend, which such a stretch does not move; the trend is a line
// through every reading of the timeline. A timeline that really moved by less
// than RestartNs is followed once it holds more than half the window. A reading further than this from the
// estimate is counted as off the line.
constexpr double OffLineNs = 0.3e6;
constexpr std::size_t MedianReadings = 256;

// A sound server may take the first buffers and then hold the stream back
// until its own buffer is full (PulseAudio's prebuffering through ALSA's
// pulse plugin: about 1.5 s), so the readings of the first buffers say
// nothing, though they agree among themselves. The stream counts as running
// once this many readings in a row come at the device's pace and agree with
// the estimate within SteadyNs, and Start waits for that.
constexpr int SteadyCount = 4;
constexpr double SteadyNs = 2e6;
constexpr auto SteadyWait = std::chrono::seconds(4);

std::string PaWords(PaError error) {
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
    if (host != nullptr && host->errorText != nullptr && *host->errorText != '\0') return host->errorText;
  }
  return Pa_GetErrorText(error);
}

// The output device of that name ("default": the host's default), or paNoDevice.
PaDeviceIndex FindDevice(const std::string& name) {
  if (name == "default") return Pa_GetDefaultOutputDevice();
  for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info != nullptr && info->maxOutputChannels > 0 && name == info->name) return i;
  }
  return paNoDevice;
}

}  // namespace

AudioStream::AudioStream(const SignalSettings& settings)
    : FSettings(settings),
      FGenerator(settings),
      FScratch(static_cast<std::size_t>(settings.SampleRate) * 2),
      FShapeNext{settings.Mode, settings.RampMs, settings.GlideMs} {}

AudioStream::~AudioStream() { static_cast<void>(Stop()); }

std::string AudioStream::Start(const std::string& device) {
  static_cast<void>(Stop());
  FGenerator = ToneGenerator(FSettings);
  {
    const std::scoped_lock lock(FProducer);
    FGenerator.SetShape(FShapeNext);
  }
  FHead = FTail = 0;
  FKeyNext = FPttNext = false;
  FMeasured = false;
  FSteady = false;
  FSteadyReadings = 0;
  FBuffers = FUnderruns = FLate = FDropped = FOffLine = 0;
  FQuiet = true;
  const std::string named = "audio device '" + device + "': ";

  {
    const ProbeQuiet quiet;
    if (const PaError error = Pa_Initialize(); error != paNoError) return named + PaWords(error);
  }
  FInitialised = true;
  const PaDeviceIndex index = FindDevice(device);
  if (index == paNoDevice) {
    static_cast<void>(Stop());
    return named + "no such output device (vorel-cli probe lists them)";
  }
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
  FDeviceName = info->name;
  PaError error = paNoError;
  // Mono where the device takes it, else the same signal on two channels.
  for (const int channels : {1, 2}) {
    const PaStreamParameters output{
        .device = index,
        .channelCount = channels,
        .sampleFormat = paFloat32,
        .suggestedLatency = std::max(SuggestedLatencySeconds, info->defaultLowOutputLatency),
        .hostApiSpecificStreamInfo = nullptr,
    };
    const ProbeQuiet quiet;
    const auto callback = [](const void* in, void* out, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                             PaStreamCallbackFlags flags, void* self) {
      return AudioStream::Callback(in, out, frames, time, flags, self);
    };
    error = Pa_OpenStream(&FStream, nullptr, &output, FSettings.SampleRate, paFramesPerBufferUnspecified,
                          paClipOff | paDitherOff, callback, this);
    FChannels = channels;
    if (error != paInvalidChannelCount) break;
  }
  // On ALSA the callback thread asks for real-time scheduling (granted to
  // root or with an rtprio limit, else it runs as it is): a loaded machine
  // then delays neither the buffers nor their timestamps.
  const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
  if (error == paNoError && api != nullptr && api->type == paALSA) PaAlsa_EnableRealtimeScheduling(FStream, 1);
  if (error == paNoError) error = Pa_StartStream(FStream);
  if (error != paNoError) {
    const std::string words = PaWords(error);
    static_cast<void>(Stop());
    return "audio device '" + FDeviceName + "': " + words;
  }
  FRunning = true;
  std::unique_lock lock(FQuietMutex);
  if (!FQuietChanged.wait_for(lock, SteadyWait, [this] { return FSteady.load(); })) {
    lock.unlock();
    static_cast<void>(Stop());
    return "audio device '" + FDeviceName + "': the stream does not run steadily (no steady output times in " +
           std::to_string(SteadyWait.count()) + " s)";
  }
  return {};
}

bool AudioStream::Stop() noexcept {
  bool clean = true;
  if (FStream != nullptr) {
    if (FRunning && Pa_IsStreamActive(FStream) == 1) {
      // Ramp down rather than cut: the lines off now, and the fall played before the stream stops.
      Schedule(MonotonicNowNs(), false, false);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(LeadTimeNs) +
                            std::chrono::milliseconds(static_cast<int>(FSettings.RampMs) + 500);
      std::unique_lock lock(FQuietMutex);
      FStopping = true;
      clean = FQuietChanged.wait_until(lock, deadline, [this] { return FQuiet && FHead.load() == FTail.load(); });
      // The fall is rendered; stopping now would drop what the device still holds, so wait till it left.
      const std::int64_t played = FQuietUntilNs.load() - MonotonicNowNs();
      const auto until = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::nanoseconds(played));
      clean = FQuietChanged.wait_until(lock, until, [this] { return MonotonicNowNs() >= FQuietUntilNs.load(); }) &&
              clean;
    }
    FStopping = false;
    FRunning = false;
    clean = Pa_StopStream(FStream) == paNoError && clean;  // plays what is buffered
    clean = Pa_CloseStream(FStream) == paNoError && clean;
    FStream = nullptr;
  }
  if (FInitialised) {
    const ProbeQuiet quiet;
    Pa_Terminate();
  }
  FInitialised = false;
  return clean;
}

bool AudioStream::Running() const noexcept { return FRunning && FStream != nullptr && Pa_IsStreamActive(FStream) == 1; }

bool AudioStream::Schedule(std::int64_t instantNs, bool key, bool ptt) noexcept {
  if (!FRunning) return false;
  const std::scoped_lock lock(FProducer);
  const std::size_t tail = FTail.load(std::memory_order_relaxed);
  if (tail - FHead.load(std::memory_order_acquire) >= QueueSize) {
    ++FDropped;
    return false;
  }
  FQuiet = false;
  FQueue[tail % QueueSize] = {instantNs, key, ptt, FShapeNext, FGeneration.load(std::memory_order_relaxed)};
  FTail.store(tail + 1, std::memory_order_release);
  FKeyNext = key;
  FPttNext = ptt;
  return true;
}

bool AudioStream::ScheduleKey(std::int64_t instantNs, bool on) noexcept {
  bool ptt = false;
  {
    const std::scoped_lock lock(FProducer);
    ptt = FPttNext;
  }
  return Schedule(instantNs, on, ptt);
}

bool AudioStream::SchedulePtt(std::int64_t instantNs, bool on) noexcept {
  bool key = false;
  {
    const std::scoped_lock lock(FProducer);
    key = FKeyNext;
  }
  return Schedule(instantNs, key, on);
}

void AudioStream::DropPending() noexcept {
  const std::scoped_lock lock(FProducer);
  FGeneration.fetch_add(1, std::memory_order_release);
}

void AudioStream::SetShape(const SignalShape& shape) noexcept {
  const std::scoped_lock lock(FProducer);
  FShapeNext = shape;
}

AudioStream::Counters AudioStream::Stats() const noexcept {
  return {FBuffers.load(), FUnderruns.load(), FLate.load(), FDropped.load(), FOffLine.load()};
}

void AudioStream::KeepRecords(bool keep) {
  const std::scoped_lock lock(FRecordsMutex);
  FPlacements.clear();
  FReadings.clear();
  if (keep) {
    FPlacements.reserve(1 << 16);
    FReadings.reserve(1 << 20);
  }
  FKeep = keep;
}

std::vector<AudioStream::Placement> AudioStream::Placements() const {
  const std::scoped_lock lock(FRecordsMutex);
  return FPlacements;
}

std::vector<AudioStream::Reading> AudioStream::Readings() const {
  const std::scoped_lock lock(FRecordsMutex);
  return FReadings;
}

int AudioStream::Callback(const void*, void* output, unsigned long frames, const void* timeInfo,
                          unsigned long statusFlags, void* self) {
  const auto* time = static_cast<const PaStreamCallbackTimeInfo*>(timeInfo);
  auto* stream = static_cast<AudioStream*>(self);
  const double now = time->currentTime != 0 ? time->currentTime : Pa_GetStreamTime(stream->FStream);
  return stream->Fill(static_cast<float*>(output), frames, time->outputBufferDacTime, now, statusFlags);
}

double AudioStream::OriginAt(double sample) const noexcept { return FOriginNs + FOriginSlope * (sample - FFitSample); }

void AudioStream::Measure(std::int64_t nowNs, std::int64_t firstSampleNs, std::int64_t frames) noexcept {
  const auto position = static_cast<double>(FGenerator.Position());
  const double origin = static_cast<double>(firstSampleNs) - position * NsPerSecond / FSettings.SampleRate;
  const double predicted = FMeasured ? OriginAt(position) : origin;
  // Paced by the device: the time since the last buffer is at least half of what that buffer lasts.
  const bool paced = static_cast<double>(nowNs - FLastCallbackNs) >
                     0.5 * static_cast<double>(FLastFrames) * NsPerSecond / FSettings.SampleRate;
  const bool consistent = FMeasured && paced && std::abs(origin - predicted) < SteadyNs;
  FLastCallbackNs = nowNs;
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
  FOriginSlope = FTrend.N >= MinTrendReadings && sxx > 0 ? (FTrend.N * FTrend.XY - FTrend.X * FTrend.Y) / sxx : 0.0;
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
  if (FSteadyReadings == SteadyCount) {
    FSteady = true;
    const std::scoped_lock lock(FQuietMutex);
    FQuietChanged.notify_all();
  }
}

double AudioStream::TimeOfSample(std::int64_t sample) const noexcept {
  const auto x = static_cast<double>(sample);
  return OriginAt(x) + x * NsPerSecond / FSettings.SampleRate;
}

std::int64_t AudioStream::SampleAt(std::int64_t instantNs) const noexcept {
  // instant = x * nominal + FOriginNs + FOriginSlope * (x - FFitSample), solved for x.
  const double nominal = NsPerSecond / FSettings.SampleRate;
  return std::llround((static_cast<double>(instantNs) - FOriginNs + FOriginSlope * FFitSample) /
                      (nominal + FOriginSlope));
}

int AudioStream::Fill(float* out, unsigned long frames, double dacTime, double streamNow,
                      unsigned long statusFlags) noexcept {
  ++FBuffers;
  if ((statusFlags & paOutputUnderflow) != 0) ++FUnderruns;
  // PortAudio stamps the buffer on its own clock when it asks the device for
  // its delay; converting that stamp, rather than adding the delay to a
  // reading taken here, keeps a preemption of this thread in between out of
  // the reckoning. Its clock is CLOCK_REALTIME or CLOCK_MONOTONIC depending on
  // the build: whichever it is near; the two are read back to back.
  timespec real{};
  timespec mono{};
  clock_gettime(CLOCK_REALTIME, &real);
  clock_gettime(CLOCK_MONOTONIC, &mono);
  const double realNs = static_cast<double>(real.tv_sec) * NsPerSecond + static_cast<double>(real.tv_nsec);
  const double monoNs = static_cast<double>(mono.tv_sec) * NsPerSecond + static_cast<double>(mono.tv_nsec);
  const double streamNowNs = streamNow * NsPerSecond;
  const double toMonotonic = std::abs(streamNowNs - realNs) < 10 * NsPerSecond   ? monoNs - realNs
                             : std::abs(streamNowNs - monoNs) < 10 * NsPerSecond ? 0.0
                                                                                 : monoNs - streamNowNs;
  double ahead = dacTime - streamNow;
  if (dacTime == 0 || ahead < 0 || ahead > 5) {
    const PaStreamInfo* info = Pa_GetStreamInfo(FStream);
    ahead = info != nullptr ? info->outputLatency : SuggestedLatencySeconds;
  }
  const auto monotonicNow = static_cast<std::int64_t>(monoNs);
  const std::int64_t firstNs = std::llround(streamNowNs + ahead * NsPerSecond + toMonotonic);
  Measure(monotonicNow, firstNs, static_cast<std::int64_t>(frames));
  const bool keep = FKeep.load(std::memory_order_relaxed);
  std::unique_lock records(FRecordsMutex, std::defer_lock);
  if (keep && records.try_lock() && FReadings.size() < FReadings.capacity())
    FReadings.push_back({FGenerator.Position(), firstNs});

  // Every change this buffer (or a ramp reaching into it) needs, placed on the present reckoning.
  const auto count = static_cast<std::int64_t>(frames);
  const std::int64_t horizon = FGenerator.Position() + count + FGenerator.RampSamples() / 2 + 1;
  std::size_t head = FHead.load(std::memory_order_relaxed);
  while (head != FTail.load(std::memory_order_acquire)) {
    const Change change = FQueue[head % QueueSize];
    if (change.Generation != FGeneration.load(std::memory_order_acquire)) {
      FHead.store(++head, std::memory_order_release);  // dropped
      continue;
    }
    const std::int64_t sample = SampleAt(change.InstantNs);
    if (sample >= horizon) break;
    FGenerator.SetShape(change.Shape);
    FGenerator.Change({sample, change.Key, change.Ptt});
    if (keep && records.owns_lock() && FPlacements.size() < FPlacements.capacity()) {
      const std::int64_t placed = FGenerator.LastChangeSample();
      FPlacements.push_back(
          {change.InstantNs, placed,
           std::llround(TimeOfSample(placed))});
    }
    FHead.store(++head, std::memory_order_release);
  }
  FLate = FGenerator.LateChanges();

  for (std::int64_t done = 0; done < count;) {
    const std::int64_t n = std::min<std::int64_t>(count - done, std::ssize(FScratch) / FChannels);
    const auto scratch = std::span(FScratch).first(static_cast<std::size_t>(n));
    FGenerator.Render(scratch);
    for (std::int64_t i = 0; i < n; ++i)
      for (int ch = 0; ch < FChannels; ++ch) out[(done + i) * FChannels + ch] = scratch[static_cast<std::size_t>(i)];
    done += n;
  }

  const bool quiet = FGenerator.Quiet() && head == FTail.load(std::memory_order_acquire);
  if (quiet && !FQuiet) {
    FQuietUntilNs = std::llround(TimeOfSample(FGenerator.Position()));
    FQuiet = true;
  }
  if (quiet && FStopping) {
    const std::scoped_lock lock(FQuietMutex);
    FQuietChanged.notify_all();
  }
  return paContinue;
}

}  // namespace vorel::hw::audio
