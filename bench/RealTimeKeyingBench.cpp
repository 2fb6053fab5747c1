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

#include "cli/RealTimeHost.h"
#include "engine/KeyingEngine.h"
#include "engine/Simulator.h"
#include "engine/TimeOps.h"
#include "hw/SystemClock.h"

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

// Lines that stamp each change with the system clock.
class StampingLines final : public hw::IKeyLines {
 public:
  std::vector<Edge> Edges;
  void SetKeyLine(bool on) noexcept override { Note(FKey, on, on ? "key on" : "key off"); }
  void SetPttLine(bool on) noexcept override { Note(FPtt, on, on ? "ptt on" : "ptt off"); }

 private:
  void Note(bool& line, bool on, const char* what) noexcept {
    if (line == on) return;
    line = on;
    Edges.push_back({TimeOfDayUs(), what});
  }
  bool FKey = false;
  bool FPtt = false;
};

class SilentSpeaker final : public hw::ISpeaker {
 public:
  void SpeakerTone(std::uint16_t, std::int16_t) override {}
  void SpeakerOff() noexcept override {}
  void SpeakerChime() override {}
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
  run.KeyFormMode = 0;
  run.StartNow = true;
  run.PortOpen = true;
  hw::SystemClock clock;
  StampingLines lines;
  SilentSpeaker speaker;
  cli::RealTimeHost host(clock, clock, {});
  engine::TransmissionState state;
  engine::KeyingEngine engine(s, run, state, clock, lines, speaker, host);
  host.Drive(engine);

  // Start mid-second, so that the engine's set-up and the simulation read the same second.
  while (clock.NowMs() % 1000 < 400 || clock.NowMs() % 1000 >= 600) clock.SleepMs(10);
  const std::int32_t startMs = clock.NowMs();
  const double cpuBefore = CpuSeconds();
  const std::int64_t wallBefore = TimeOfDayUs();
  engine.ResetForActivation();
  engine.SetupTransmit();
  QTimer::singleShot(static_cast<int>(c.ForMs), [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  const double wallSeconds = static_cast<double>(TimeOfDayUs() - wallBefore) / 1e6;
  const double cpu = CpuSeconds() - cpuBefore;
  const std::size_t realEdges = lines.Edges.size();
  engine.SwitchOff();

  engine::Simulator sim(s, startMs);
  sim.OpenTransmit(true);
  sim.RunFor(c.ForMs);
  std::vector<Edge> ideal;
  for (const engine::SimEvent& e : sim.Log().Events()) ideal.push_back({std::int64_t{e.TimeOfDayMs} * 1000, e.Text});

  const std::size_t n = std::min(realEdges, ideal.size());
  std::vector<double> errorsMs;
  for (std::size_t i = 0; i < n; ++i) {
    if (lines.Edges[i].What != ideal[i].What) {
      std::printf("%s: edge %zu is '%s', the simulation has '%s'\n", c.Name, i, lines.Edges[i].What.c_str(),
                  ideal[i].What.c_str());
      return false;
    }
    std::int64_t d = lines.Edges[i].AtUs - ideal[i].AtUs;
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
