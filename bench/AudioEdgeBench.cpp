// The sound-card signal through a real sound server: a private PulseAudio
// with a null sink (PortAudio -> ALSA -> the pulse plugin -> the daemon),
// recorded from the sink's monitor while the key is switched every half
// second, scheduled AudioOutput::LeadTimeNs ahead as the runtime does.
//
// For every edge it reports |edge at the output - ideal instant|:
// - at the output: the edges found in the recording against the ideal
//   instants; the recorder's own latency is unknown, so the median of the
//   differences is taken as that latency and every edge is measured from it.
//   A recorded sample lasts what the sink takes for it, and the null sink's
//   clock is not CLOCK_MONOTONIC: it runs about 20 ppm fast here, which the
//   buffers' own pace and the device timestamps both show. The recording is read at that measured
//   rate; the figures at a nominal 48 kHz are printed beside them;
// - as placed: the output time of the sample each edge went to, on a line
//   fitted through every buffer's device timestamp of the whole phase, against
//   the edge's instant (how far the smoothed per-buffer reckoning strayed);
// plus underruns, late edges and the CPU this process used (the callback and
// the scheduling thread), idle and then with busy processes on every core.
//
// With --digital it plays the digital beacon (WSPR-2) instead: STARTS
// transmissions, each keyed on at its instant and off 3 s later, a start
// every 5 s (the periods shortened; the card does not know them), and
// reports the first symbol's start at the output against its instant.
//
//   bench_audio_edges [SECONDS [BUSY]]            each phase SECONDS long (600), BUSY spinning processes (15)
//   bench_audio_edges --digital [STARTS [BUSY]]   each phase STARTS starts (10)

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hw/audio/AudioOutput.h"
#include "hw/audio/PrivatePulse.h"

namespace {

using namespace vorel;
using testing_support::Child;
using testing_support::PrivatePulse;

constexpr std::int64_t EdgeEveryNs = 500'000'000;
constexpr std::int64_t StartEveryNs = 5'000'000'000;
constexpr std::int64_t SendNs = 3'000'000'000;
constexpr double ToneHz = 3000;  // 16 samples a period: the recording places an edge within 4
constexpr double Level = 0.5;

// What a phase plays: the key line's switchings, and which of them are measured.
struct Switching {
  std::int64_t InstantNs;
  bool On;
};
struct Plan {
  std::vector<Switching> Switchings;
  bool RisesOnly = false;  // the digital beacon: only its starts are instants to keep
};

Plan MorsePlan(std::int64_t first, double seconds) {
  Plan plan;
  const auto edges = static_cast<std::int64_t>(seconds * 1e9 / EdgeEveryNs);
  for (std::int64_t k = 0; k < edges; ++k) plan.Switchings.push_back({first + k * EdgeEveryNs, k % 2 == 0});
  return plan;
}

Plan DigitalPlan(std::int64_t first, int starts) {
  Plan plan{{}, true};
  for (int k = 0; k < starts; ++k) {
    plan.Switchings.push_back({first + k * StartEveryNs, true});
    plan.Switchings.push_back({first + k * StartEveryNs + SendNs, false});
  }
  return plan;
}

// The digital beacon at the bench's tone: WSPR-2's four tones around it.
settings::KeyerSettings DigitalBeacon() {
  settings::DigitalConfig digital;
  digital.Chosen = true;
  digital.Mode = digital::DigitalMode::Wspr2;
  digital.Call = "G4ABC";
  digital.Grid = "IO91";
  digital.Dbm = 37;
  digital.AudioCentiHz = static_cast<std::int64_t>(ToneHz * 100);
  settings::KeyerSettings settings;
  settings.Digital = digital;
  return settings;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

struct Figures {
  double P50 = 0, P99 = 0, Max = 0;
  std::size_t Count = 0;
};
Figures Summarise(std::vector<double> errorsMs) {
  if (errorsMs.empty()) return {};
  std::sort(errorsMs.begin(), errorsMs.end());
  const auto at = [&](double q) { return errorsMs[static_cast<std::size_t>(q * static_cast<double>(errorsMs.size() - 1))]; };
  return {at(0.5), at(0.99), errorsMs.back(), errorsMs.size()};
}

// The edges of the recording (sample numbers): where the envelope crosses half the level.
std::vector<std::int64_t> RecordedEdges(const std::vector<float>& x) {
  constexpr std::int64_t period = static_cast<std::int64_t>(48'000 / ToneHz);
  std::vector<std::int64_t> edges;
  bool on = false;
  std::int64_t lastAbove = 0;
  for (std::int64_t n = period; n + period < std::ssize(x); ++n) {
    float peak = 0;
    for (std::int64_t k = n - period / 2; k <= n + period / 2; ++k) peak = std::max(peak, std::abs(x[static_cast<std::size_t>(k)]));
    const bool above = peak > Level / 2;
    if (above && !on) edges.push_back(n + period / 2 - period / 4);
    if (!above && on) edges.push_back(lastAbove - period / 2 + period / 4);
    if (above) lastAbove = n;
    on = above;
  }
  return edges;
}

// Output time (ns) of a sample on the least-squares line through the readings.
struct Line {
  double Slope = 0, Offset = 0;
  double At(std::int64_t sample) const { return Offset + Slope * static_cast<double>(sample); }
};
Line Fit(const std::vector<hw::audio::AudioStream::Reading>& readings) {
  // Only the readings after the start-up (the last start of a new timeline).
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double x0 = readings.empty() ? 0 : static_cast<double>(readings.front().Sample);
  const double y0 = readings.empty() ? 0 : static_cast<double>(readings.front().OutputTimeNs);
  for (const auto& r : readings) {
    const double x = static_cast<double>(r.Sample) - x0, y = static_cast<double>(r.OutputTimeNs) - y0;
    n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  const double offset = (sy - slope * sx) / n;
  return {slope, y0 + offset - slope * x0};
}

struct Busy {
  std::vector<pid_t> Pids;
  explicit Busy(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile std::uint64_t spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) Pids.push_back(pid);
    }
  }
  ~Busy() {
    for (const pid_t pid : Pids) kill(pid, SIGKILL);
    for (const pid_t pid : Pids) waitpid(pid, nullptr, 0);
  }
};

void RunPhase(PrivatePulse& pulse, const char* name, double seconds, int busyCount, bool digital) {
  Child recorder;
  const auto recording = pulse / (std::string(name) + ".raw");
  if (!pulse.Record(recorder, recording)) {
    std::printf("%s: parec does not start\n", name);
    return;
  }
  const Busy busy(busyCount);
  const settings::AudioConfig audio{.Output = "default", .ToneCentiHz = static_cast<std::int64_t>(ToneHz * 100),
                                    .ShiftCentiHz = 0, .RampMs = 20, .Level = Level};
  hw::audio::AudioOutput output(audio);
  output.Stream().KeepRecords(true);
  if (!output.Open()) {
    std::printf("%s: %s\n", name, output.FailureReason().c_str());
    return;
  }
  if (!output.Stream().WaitSteady(std::chrono::seconds(5))) {
    std::printf("%s: %s\n", name, output.CheckHeld().Error.c_str());
    return;
  }
  if (digital) {
    output.TakeRunSettings(DigitalBeacon());
    if (const hw::LineResult held = output.CheckHeld(); !held.Ok()) {
      std::printf("%s: %s\n", name, held.Error.c_str());
      return;
    }
  }
  const double cpuBefore = CpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  const std::int64_t first = hw::MonotonicNowNs() + hw::audio::AudioOutput::LeadTimeNs + 100'000'000;
  const Plan plan = digital ? DigitalPlan(first, static_cast<int>(seconds)) : MorsePlan(first, seconds);
  std::vector<std::int64_t> instants;
  // The runtime's way: each switching told a lead time before its instant.
  for (std::size_t k = 0; k < plan.Switchings.size(); ++k) {
    const Switching& s = plan.Switchings[k];
    const std::int64_t tellAt = s.InstantNs - hw::audio::AudioOutput::LeadTimeNs;
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<std::int64_t>(0, tellAt - hw::MonotonicNowNs())));
    if (!output.ScheduleKeyLine(s.InstantNs, s.On).Ok()) std::printf("%s: switching %zu refused\n", name, k);
    instants.push_back(s.InstantNs);
  }
  std::this_thread::sleep_for(std::chrono::nanoseconds(instants.back() + 300'000'000 - hw::MonotonicNowNs()));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  const double cpu = CpuSeconds() - cpuBefore;
  const auto counters = output.Stats();
  const auto placements = output.Stream().Placements();
  auto readings = output.Stream().Readings();
  const bool closed = output.Close().Ok();
  recorder.Stop(SIGINT);
  if (!closed) std::printf("  the stream did not close cleanly\n");

  if (const char* dump = std::getenv("VOREL_BENCH_READINGS")) {
    if (FILE* f = std::fopen((std::string(dump) + "." + name).c_str(), "w")) {
      for (const auto& r : readings) std::fprintf(f, "%lld %lld\n", static_cast<long long>(r.Sample), static_cast<long long>(r.OutputTimeNs));
      std::fclose(f);
    }
  }
  // Placed: against the line through the steady part of the readings.
  readings.erase(readings.begin(), readings.begin() + std::min<std::ptrdiff_t>(20, std::ssize(readings)));
  const Line line = Fit(readings);
  // Only the switchings measured; every one is placed, in order.
  const auto measured = [&plan](std::size_t k) { return !plan.RisesOnly || plan.Switchings[k % plan.Switchings.size()].On; };
  std::vector<double> placed;
  for (std::size_t k = 0; k < placements.size(); ++k)
    if (measured(k)) placed.push_back(std::abs(line.At(placements[k].Sample) - static_cast<double>(placements[k].InstantNs)) / 1e6);

  // At the output: the recording's edges from its first one. A digital start
  // is heard half its own rise late, the same for every start.
  std::vector<std::int64_t> heard;
  const std::vector<std::int64_t> edges = RecordedEdges(testing_support::ReadRawFloats(recording));
  for (std::size_t k = 0; k < edges.size(); ++k)
    if (measured(k)) heard.push_back(edges[k]);
  std::vector<std::int64_t> kept;
  for (std::size_t k = 0; k < instants.size(); ++k)
    if (measured(k)) kept.push_back(instants[k]);
  instants = kept;
  // A recorded sample lasts what the sink takes for it: 1/48000 s on its own
  // clock, which the buffers' pace measures (line.Slope), or nominally.
  const auto errors = [&](double nsPerSample) {
    std::vector<double> offsets;
    for (std::size_t k = 0; k < std::min(heard.size(), instants.size()); ++k)
      offsets.push_back(static_cast<double>(heard[k] - heard[0]) * nsPerSample -
                        static_cast<double>(instants[k] - instants[0]));
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::vector<double> ms;
    for (const double o : offsets) ms.push_back(std::abs(o - median) / 1e6);
    if (std::getenv("VOREL_BENCH_EDGES") != nullptr)
      for (std::size_t k = 0; k < offsets.size(); ++k) std::printf("    edge %zu: %+.3f ms\n", k, (offsets[k] - median) / 1e6);
    return ms;
  };
  const std::vector<double> atOutput = errors(line.Slope);
  const std::vector<double> atNominal = errors(1e9 / 48'000);
  const Figures out = Summarise(atOutput);
  const Figures nominal = Summarise(atNominal);
  const Figures in = Summarise(placed);
  std::printf("%s (%d busy processes, %.0f s, %zu %s scheduled, %zu heard):\n", name, busyCount, wall,
              instants.size(), digital ? "digital starts" : "edges", heard.size());
  std::printf("  edge at the output - ideal: p50 %.3f ms  p99 %.3f ms  max %.3f ms  (%zu edges)\n", out.P50, out.P99,
              out.Max, out.Count);
  std::printf("  the same at a nominal 48 kHz: p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", nominal.P50, nominal.P99,
              nominal.Max);
  std::printf("  edge as placed - ideal:     p50 %.3f ms  p99 %.3f ms  max %.3f ms  (%zu edges)\n", in.P50, in.P99,
              in.Max, in.Count);
  std::printf("  underruns %lld  late %lld  buffers %lld (%lld off the estimate by more than 0.3 ms)  card clock "
              "%+.1f ppm against CLOCK_MONOTONIC\n",
              static_cast<long long>(counters.Underruns), static_cast<long long>(counters.Late),
              static_cast<long long>(counters.Buffers), static_cast<long long>(counters.OffLine),
              (line.Slope * 48'000 / 1e9 - 1) * 1e6);
  std::printf("  CPU %.3f %% of one core\n", 100 * cpu / wall);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool digital = argc > 1 && std::string(argv[1]) == "--digital";
  if (digital) --argc, ++argv;
  const double seconds = argc > 1 ? std::atof(argv[1]) : digital ? 10 : 600;
  const int busy = argc > 2 ? std::atoi(argv[2]) : 15;
  if (seconds <= 0 || busy < 0) {
    std::fprintf(stderr, "usage: bench_audio_edges [SECONDS [BUSY]] | bench_audio_edges --digital [STARTS [BUSY]]\n");
    return 2;
  }
  PrivatePulse pulse;
  if (!pulse.Ready()) {
    std::fprintf(stderr, "pulseaudio cannot start here:\n%s", pulse.LogText().c_str());
    return 1;
  }
  RunPhase(pulse, "idle", seconds, 0, digital);
  RunPhase(pulse, "loaded", seconds, busy, digital);
  return 0;
}
