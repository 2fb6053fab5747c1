#include "hw/audio/AudioStream.h"

#include <pa_linux_alsa.h>
#include <poll.h>
#include <portaudio.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "hw/audio/ProbeQuiet.h"

namespace vorel::hw::audio {

namespace {

constexpr double NsPerSecond = 1e9;

// The shape as the callback gets it: its digital signal a pointer that owns
// nothing (an aliasing shared_ptr without a count), so the callback never
// counts references, let alone drops the last one; FHeld keeps it alive.
SignalShape Unowned(const SignalShape& shape) {
  SignalShape unowned = shape;
  unowned.Digital = SharedDigitalSignal(SharedDigitalSignal(), shape.Digital.get());
  return unowned;
}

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
      // Without it a waiting Stop only sees its deadline, the fall is still played.
      FTold(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      FShapeNext{settings.Mode, settings.RampMs, settings.GlideMs},
      FTimeline(settings.SampleRate) {}

AudioStream::~AudioStream() { static_cast<void>(Stop()); }

std::string AudioStream::Start(const std::string& device) {
  // A stream still running is replaced by one that starts silent, so how the
  // old one stopped changes nothing of what goes out.
  static_cast<void>(Stop());
  FGenerator = ToneGenerator(FSettings);
  FQueue.Clear();
  {
    // No callback runs: nothing but the shape in force can still be read.
    const std::scoped_lock lock(FProducer);
    FGenerator.SetShape(Unowned(FShapeNext));
    FHeld.clear();
    if (FShapeNext.Digital) FHeld.push_back({FShapeNext.Digital, 0});
    FChangesTold = FChangesTaken = 0;
    FTakenPublished = 0;
    for (auto& signal : FInUse) signal = nullptr;
  }
  FKeyNext = FPttNext = false;
  FTimeline = OutputTimeline(FSettings.SampleRate);
  FSteady = false;
  FBuffers = FUnderruns = FLate = FDropped = FOffLine = 0;
  FPlacementCount = FReadingCount = 0;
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
  FStartedNs = MonotonicNowNs();
  FRunning = true;
  return {};
}

template <typename Done>
bool AudioStream::WaitUntil(std::chrono::steady_clock::time_point deadline, Done done) noexcept {
  for (;;) {
    if (done()) return true;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return done();
    pollfd told{FTold.Get(), POLLIN, 0};
    if (::poll(&told, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 50))) > 0) {
      // Only emptied: done() says what happened.
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t emptied = ::read(FTold.Get(), &count, sizeof count);
    }
  }
}

void AudioStream::Tell() noexcept {
  const std::uint64_t one = 1;
  // A full counter still wakes the waiter.
  [[maybe_unused]] const ssize_t told = ::write(FTold.Get(), &one, sizeof one);
}

bool AudioStream::WaitSteady(std::chrono::milliseconds bound) noexcept {
  return WaitUntil(std::chrono::steady_clock::now() + bound, [this] { return Steady() || !FRunning; }) &&
         Steady();
}

std::string AudioStream::Problem() const {
  if (!FRunning) return {};
  if (FStream == nullptr || Pa_IsStreamActive(FStream) != 1) return "the stream stopped";
  if (!Steady() && MonotonicNowNs() - FStartedNs > std::chrono::nanoseconds(SteadyWait).count())
    return "the stream does not run steadily (no steady output times in " +
           std::to_string(SteadyWait.count()) + " s)";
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
      FStopping = true;
      clean = WaitUntil(deadline, [this] { return FQuiet && FQueue.Empty(); });
      // The fall is rendered; stopping now would drop what the device still holds, so wait till it left.
      const std::int64_t played = FQuietUntilNs.load() - MonotonicNowNs();
      const auto until = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::nanoseconds(played));
      clean = WaitUntil(until, [this] { return MonotonicNowNs() >= FQuietUntilNs.load(); }) && clean;
    }
    FStopping = false;
    FRunning = false;
    clean = Pa_StopStream(FStream) == paNoError && clean;  // plays what is buffered
    clean = Pa_CloseStream(FStream) == paNoError && clean;
    FStream = nullptr;
  }
  if (FInitialised) {
    const ProbeQuiet quiet;
    clean = Pa_Terminate() == paNoError && clean;
  }
  FInitialised = false;
  return clean;
}

bool AudioStream::Running() const noexcept { return FRunning && FStream != nullptr && Pa_IsStreamActive(FStream) == 1; }

bool AudioStream::Schedule(std::int64_t instantNs, bool key, bool ptt) noexcept {
  if (!FRunning) return false;
  const std::scoped_lock lock(FProducer);
  FQuiet = false;
  if (!FQueue.Push({instantNs, key, ptt, Unowned(FShapeNext), FGeneration.load(std::memory_order_relaxed)})) {
    ++FDropped;
    return false;
  }
  ++FChangesTold;
  if (FShapeNext.Digital) {
    const auto held = std::ranges::find(FHeld, FShapeNext.Digital, &Held::Signal);
    if (held != FHeld.end()) held->LastChange = FChangesTold;
  }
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
  if (shape.Digital && std::ranges::find(FHeld, shape.Digital, &Held::Signal) == FHeld.end())
    FHeld.push_back({shape.Digital, FChangesTold});
  ReleaseUnused();
}

void AudioStream::ReleaseUnused() {
  // The count first: the signals published before it are at least as recent.
  const std::uint64_t taken = FTakenPublished.load(std::memory_order_acquire);
  std::array<const digital::DigitalSignal*, 2> inUse{};
  for (std::size_t i = 0; i < inUse.size(); ++i) inUse[i] = FInUse[i].load(std::memory_order_relaxed);
  std::erase_if(FHeld, [&](const Held& held) {
    return held.Signal != FShapeNext.Digital && held.LastChange <= taken &&
           std::ranges::find(inUse, held.Signal.get()) == inUse.end();
  });
}

void AudioStream::PublishInUse() noexcept {
  const auto inUse = FGenerator.DigitalInUse();
  for (std::size_t i = 0; i < inUse.size(); ++i) FInUse[i].store(inUse[i], std::memory_order_relaxed);
  FTakenPublished.store(FChangesTaken, std::memory_order_release);
}

AudioStream::Counters AudioStream::Stats() const noexcept {
  return {FBuffers.load(), FUnderruns.load(), FLate.load(), FDropped.load(), FOffLine.load()};
}

void AudioStream::KeepRecords(bool keep) {
  FKeep = false;
  FPlacements.assign(keep ? std::size_t{1} << 16 : 0, {});
  FReadings.assign(keep ? std::size_t{1} << 20 : 0, {});
  FPlacementCount = FReadingCount = 0;
  FKeep.store(keep, std::memory_order_release);
}

std::vector<AudioStream::Placement> AudioStream::Placements() const {
  const auto filled = static_cast<std::ptrdiff_t>(FPlacementCount.load(std::memory_order_acquire));
  return {FPlacements.begin(), FPlacements.begin() + filled};
}

std::vector<AudioStream::Reading> AudioStream::Readings() const {
  const auto filled = static_cast<std::ptrdiff_t>(FReadingCount.load(std::memory_order_acquire));
  return {FReadings.begin(), FReadings.begin() + filled};
}

int AudioStream::Callback(const void*, void* output, unsigned long frames, const void* timeInfo,
                          unsigned long statusFlags, void* self) {
  const auto* time = static_cast<const PaStreamCallbackTimeInfo*>(timeInfo);
  auto* stream = static_cast<AudioStream*>(self);
  const double now = time->currentTime != 0 ? time->currentTime : Pa_GetStreamTime(stream->FStream);
  return stream->Fill(static_cast<float*>(output), frames, time->outputBufferDacTime, now, statusFlags);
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
  FTimeline.Add(monotonicNow, FGenerator.Position(), firstNs, static_cast<std::int64_t>(frames));
  FOffLine = FTimeline.OffLine();
  if (FTimeline.Steady() && !FSteady.load(std::memory_order_relaxed)) {
    FSteady.store(true, std::memory_order_release);
    Tell();
  }
  const bool keep = FKeep.load(std::memory_order_acquire);
  if (keep) {
    const std::size_t n = FReadingCount.load(std::memory_order_relaxed);
    if (n < FReadings.size()) {
      FReadings[n] = {FGenerator.Position(), firstNs};
      FReadingCount.store(n + 1, std::memory_order_release);
    }
  }

  // Every change this buffer (or a ramp reaching into it) needs, placed on
  // the present reckoning; before the reckoning is steady they wait, unless
  // the stream is stopping and the fall must be played anyway.
  const auto count = static_cast<std::int64_t>(frames);
  if (FTimeline.Steady() || FStopping.load())
    PlaceChanges(FGenerator.Position() + count + FGenerator.RampSamples() / 2 + 1, keep);
  FLate = FGenerator.LateChanges();

  for (std::int64_t done = 0; done < count;) {
    const std::int64_t n = std::min<std::int64_t>(count - done, std::ssize(FScratch) / FChannels);
    const auto scratch = std::span(FScratch).first(static_cast<std::size_t>(n));
    FGenerator.Render(scratch);
    for (std::int64_t i = 0; i < n; ++i)
      for (int ch = 0; ch < FChannels; ++ch) out[(done + i) * FChannels + ch] = scratch[static_cast<std::size_t>(i)];
    done += n;
  }

  PublishInUse();
  const bool quiet = FGenerator.Quiet() && FQueue.Empty();
  if (quiet && !FQuiet) {
    FQuietUntilNs = std::llround(FTimeline.TimeOfSample(FGenerator.Position()));
    FQuiet = true;
  }
  if (quiet && FStopping) Tell();
  return paContinue;
}

void AudioStream::PlaceChanges(std::int64_t horizon, bool keep) noexcept {
  while (const std::optional<Change> change = FQueue.Front()) {
    if (change->Generation != FGeneration.load(std::memory_order_acquire)) {
      FQueue.Pop();  // dropped
      ++FChangesTaken;
      continue;
    }
    const std::int64_t sample = FTimeline.SampleAt(change->InstantNs);
    if (sample >= horizon) break;
    FGenerator.SetShape(change->Shape);
    FGenerator.Change({sample, change->Key, change->Ptt});
    const std::size_t n = FPlacementCount.load(std::memory_order_relaxed);
    if (keep && n < FPlacements.size()) {
      const std::int64_t placed = FGenerator.LastChangeSample();
      FPlacements[n] = {change->InstantNs, placed, std::llround(FTimeline.TimeOfSample(placed))};
      FPlacementCount.store(n + 1, std::memory_order_release);
    }
    FQueue.Pop();
    ++FChangesTaken;
  }
}

}  // namespace vorel::hw::audio
