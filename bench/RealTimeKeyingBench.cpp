// The engine in real time (phase-locked timer, system clock) against its
// simulation from the same start instant: every key and PTT edge is stamped
// with the system clock when the engine switches it, and compared with the
// instant the simulation gives it. Prints p50, p99 and max of the difference,
// the number of edges, and the CPU time the run used per hour of keying.
//
//   bench_realtime_keying            both cases (about 4 minutes)
//   bench_realtime_keying qrss       QRSS, 1 s dots, 2 minutes
//   bench_realtime_keying sync       a start synchronised to the next minute

#include <sys/resource.h>
#include <time.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/TerminalView.h"
#include "engine/Simulator.h"
#include "engine/TimeOps.h"
#include "hw/KernelClockHealth.h"
#include "hw/SystemClock.h"
#include "runtime/QtRuntimeTimer.h"
#include "runtime/TransmitterRuntime.h"

namespace {

using namespace vorel;

// Local time of day in microseconds, on the same clock SystemClock reads.
std::int64_t TimeOfDayUs() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  ::localtime_r(&ts.tv_sec, &local);
  const std::int64_t seconds = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec);
  return seconds * 1'000'000 + ts.tv_nsec / 1000;
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Edge {
  std::int64_t AtUs;  // time of day
  std::string What;
};

// A port whose lines stamp each change with the system clock.
class StampingLines final : public hw::IOutput {
 public:
  explicit StampingLines(std::vector<Edge>& edges) : FEdges(edges) {}
  std::string Name() const override { return "COM1"; }
  bool Open() override { return true; }
  std::string FailureReason() const override { return {}; }
  void TakeRunSettings(const settings::KeyerSettings&) noexcept override {}
  hw::LineResult SetKeyLine(bool on) noexcept override { return Note(FKey, on, on ? "key on" : "key off"); }
  hw::LineResult SetPttLine(bool on) noexcept override { return Note(FPtt, on, on ? "ptt on" : "ptt off"); }
  hw::LineResult Close() noexcept override { return hw::LineOk(); }

 private:
  hw::LineResult Note(bool& line, bool on, const char* what) noexcept {
    if (line == on) return hw::LineOk();
    line = on;
    FEdges.push_back({TimeOfDayUs(), what});
    return hw::LineOk();
  }
  std::vector<Edge>& FEdges;
  bool FKey = false;
  bool FPtt = false;
};

class SilentSpeaker final : public hw::ISpeaker {
 public:
  hw::LineResult SpeakerTone(std::uint16_t, std::int16_t) override { return hw::LineOk(); }
  hw::LineResult SpeakerOff() noexcept override { return hw::LineOk(); }
  hw::LineResult SpeakerChime() override { return hw::LineOk(); }
};

// The runtime on the system clock and Qt timers, with stamping lines and no tone.
class BenchFactory final : public runtime::IRuntimeFactory {
 public:
  std::vector<Edge> Edges;
  hw::IClock& Clock() override { return FClock; }
  hw::ISleeper& Sleeper() override { return FClock; }
  hw::IClockHealth& ClockHealth() override { return FClockHealth; }
  std::unique_ptr<hw::IOutput> NewPort(const settings::PortRef&, const settings::SideConfig&) override {
    return std::make_unique<StampingLines>(Edges);
  }
  std::vector<std::unique_ptr<hw::IOutput>> NewOutputs(const settings::SideConfig&) override { return {}; }
  runtime::ToneSource NewTone(const settings::SideConfig&) override { return {std::make_unique<SilentSpeaker>(), {}}; }
  std::unique_ptr<runtime::IRuntimeTimer> NewTimer() override {
    return std::make_unique<runtime::QtRuntimeTimer>(FClock);
  }

 private:
  hw::SystemClock FClock;
  hw::KernelClockHealth FClockHealth;
};

struct Case {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Set;
  std::int64_t ForMs;  // how long the real run lasts at most
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(index, values.size() - 1)];
}

bool RunCase(const Case& c) {
  settings::KeyerSettings s;
  c.Set(s);
  settings::RunState run;
  run.KeyFormMode = settings::KeyFormMode::Transmit;
  run.StartNow = true;
  settings::SideConfig side;
  BenchFactory factory;
  hw::IClock& clock = factory.Clock();
  hw::ISleeper& sleeper = factory.Sleeper();
  runtime::TransmitterRuntime transmitter(factory, run, side);
  if (!transmitter.OpenPort(settings::PortRef::Of(1))) return false;
  factory.Edges.clear();
  run.PortOpen = true;
  cli::TerminalView view({});
  transmitter.SetEvents(&view);

  // Start mid-second, so that the engine's set-up and the simulation read the same second.
  while (clock.NowMs() % 1000 < 400 || clock.NowMs() % 1000 >= 600) sleeper.SleepMs(10);
  const std::int32_t startMs = clock.NowMs();
  const double cpuBefore = CpuSeconds();
  const std::int64_t wallBefore = TimeOfDayUs();
  transmitter.Activate(s);
  transmitter.SetupTransmit();
  QTimer::singleShot(static_cast<int>(c.ForMs), [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  const double wallSeconds = static_cast<double>(TimeOfDayUs() - wallBefore) / 1e6;
  const double cpu = CpuSeconds() - cpuBefore;
  const std::vector<Edge> real = factory.Edges;
  const std::size_t realEdges = real.size();
  transmitter.Stop();
  transmitter.SetEvents(nullptr);

  engine::Simulator sim(s, startMs);
  sim.OpenTransmit(true);
  sim.RunFor(c.ForMs);
  std::vector<Edge> ideal;
  for (const engine::SimEvent& e : sim.Log().Events()) ideal.push_back({std::int64_t{e.TimeOfDayMs} * 1000, e.Text});

  const std::size_t n = std::min(realEdges, ideal.size());
  std::vector<double> errorsMs;
  for (std::size_t i = 0; i < n; ++i) {
    if (real[i].What != ideal[i].What) {
      std::printf("%s: edge %zu is '%s', the simulation has '%s'\n", c.Name, i, real[i].What.c_str(),
                  ideal[i].What.c_str());
      return false;
    }
    std::int64_t d = real[i].AtUs - ideal[i].AtUs;
    if (d > engine::DayMs * 500LL) d -= engine::DayMs * 1000LL;  // across midnight
    if (d < -engine::DayMs * 500LL) d += engine::DayMs * 1000LL;
    errorsMs.push_back(std::abs(static_cast<double>(d)) / 1000.0);
  }
  if (errorsMs.empty()) {
    std::printf("%s: no edges\n", c.Name);
    return false;
  }
  std::printf("%-28s edges %4zu (real %zu, simulated %zu)  |actual - simulated| p50 %6.3f ms  p99 %6.3f ms  "
              "max %6.3f ms  CPU %.3f s per hour of keying (%.4f %% of a core)\n",
              c.Name, n, realEdges, ideal.size(), Percentile(errorsMs, 0.5), Percentile(errorsMs, 0.99),
              *std::max_element(errorsMs.begin(), errorsMs.end()), cpu / wallSeconds * 3600.0,
              cpu / wallSeconds * 100.0);
  return true;
}

const Case Cases[] = {
    {"qrss-1s-dots-2min",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.Text(1) = "VVV DE TEST TEST TEST";
       s.RepeatCount = 0;  // endless, non-stop
       s.RepeatInterval = 0;
     },
     120'000},
    {"sync-next-minute",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.Text(1) = "TEST";
       s.SyncPeriod = 1;
     },
     130'000},
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string only = argc > 1 ? argv[1] : "";
  bool ok = true;
  for (const Case& c : Cases) {
    if (only.empty() || std::string(c.Name).rfind(only, 0) == 0) ok = RunCase(c) && ok;
  }
  return ok ? 0 : 1;
}
