// The edges of the program's keying at the machine's limit. The transmitter
// runtime of the programs (SystemFactory: its keying thread, timerfds,
// SCHED_FIFO where allowed) keys COM1, a pty whose modem lines the ioctl shim
// answers and stamps (EdgeStampShim: the moment the real Qt SerialPort call
// switches RTS or DTR). The same transmission on the simulated clock gives
// each edge's ideal instant, and a plain clock_nanosleep(TIMER_ABSTIME) loop
// on another thread of the same priority wakes at the same instants as the
// machine's limit. Each case runs idle, under 15 busy processes, with
// the showing thread kept busy 200 ms every 2 s, and with the keying thread
// itself stalled 300 ms once a minute (a step meter that sleeps: a slow SD
// card, swapping).
//
//   bench_realtime_keying [SECONDS] [CASE] [LOAD]
//     SECONDS  how long each run lasts at most (default: each case's own, 5 min for QRSS)
//     CASE     qrss, dfcw, sync, id65 (default all); LOAD idle, busy, gui, stall (default all)
//
// Goals, against the reference loop of the same run: p50 within 0.2 ms of its
// p50, p99 within 0.5 ms of its p99, identification edges within 1 ms of
// their ideal instants, no edge shifted against the simulation, a busy GUI
// changing nothing (no edge 5 ms late), a stall moving no edge after it
// (edges due during a stall come late, none later is shifted), the keying
// thread's CPU <= 0.1 % of a core.

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EdgeStampShim.h"
#include "engine/Simulator.h"
#include "engine/StartChecks.h"
#include "engine/TimeOps.h"
#include "hw/SystemClock.h"
#include "runtime/KeyingThread.h"
#include "runtime/SystemFactory.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/SideConfig.h"

namespace {

using namespace vorel;

std::int64_t RealtimeNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Local midnight of today on CLOCK_REALTIME: the origin of the simulated times of day.
std::int64_t LocalMidnightNs() {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  return std::int64_t{::mktime(&local)} * 1'000'000'000;
}

struct Edge {
  std::int64_t AtNs;
  std::string What;
  bool InId = false;
};

// A pty standing in for COM1.
struct Pty {
  int Master = ::posix_openpt(O_RDWR | O_NOCTTY);
  std::string Slave;
  Pty() {
    if (Master >= 0 && ::grantpt(Master) == 0 && ::unlockpt(Master) == 0) Slave = ::ptsname(Master);
  }
  ~Pty() {
    if (Master >= 0) ::close(Master);
  }
  dev_t Device() const {
    struct stat st {};
    return ::stat(Slave.c_str(), &st) == 0 ? st.st_rdev : 0;
  }
};

// A view that only keeps the event loop informed.
class QuietView final : public runtime::IRuntimeEvents {
 public:
  void CaptionChanged(std::string_view) override {}
  void TextChanged(engine::EngineText, std::string_view) override {}
  void TextShown(engine::EngineText, bool) override {}
  void EditAllowed(bool) override {}
  void TransmissionEnded() override { QCoreApplication::exit(0); }
  void QsoLineEnded() override {}
  void StartTimeCleared() override {}
  void OutputFailed(const hw::LineResult& f) override { std::printf("  output failed: %s\n", f.Error.c_str()); }
  void LinesLost(const hw::LineResult&, std::string_view m, bool) override {
    std::printf("  lines lost: %.*s\n", static_cast<int>(m.size()), m.data());
  }
  void LinesBack() override {}
  void KeyingInterrupted(std::string_view m) override {
    std::printf("  interrupted: %.*s\n", static_cast<int>(m.size()), m.data());
  }
  void CaptionClockTick() override {}
};

// CPU seconds of the threads whose name is `name` (the keying thread), from
// the scheduler's own count in nanoseconds (schedstat), not the 10 ms ticks of stat.
double ThreadCpuSeconds(const std::string& name) {
  double seconds = 0;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string base = std::string("/proc/self/task/") + entry->d_name;
    std::string comm;
    std::getline(std::ifstream(base + "/comm"), comm);
    if (comm != name) continue;
    double runNs = 0;
    if (std::ifstream(base + "/schedstat") >> runNs) seconds += runNs / 1e9;
  }
  ::closedir(tasks);
  return seconds;
}

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

struct Case {
  const char* Name;
  std::function<void(settings::KeyerSettings&)> Set;
  std::int64_t Seconds;  // the full run
  bool Sync;             // starts 14 s before a whole minute, so the synchronisation comes soon
};

const Case Cases[] = {
    {"qrss",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.SetText(1, "VVV DE TEST TEST");
       s.RepeatCount = 0;  // endless, non-stop
       s.RepeatInterval = 0;
     },
     300, false},
    {"dfcw",
     [](settings::KeyerSettings& s) {
       s.DfcwMode = true;
       s.ModeVariant = 1;
       s.DotLengthMs = 3000;
       s.KeyGapMs = 1000;
       s.SetText(1, "TEST DE");
       s.RepeatCount = 0;
       s.RepeatInterval = 0;
     },
     180, false},
    {"sync",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.SetText(1, "TEST");
       s.SyncPeriod = 1;
       s.StartId.Enabled = true;
       s.SetText(11, "DE TEST");
       s.StartId.Wpm = 12;
     },
     75, true},
    {"id65",
     [](settings::KeyerSettings& s) {
       s.DotLengthMs = 1000;
       s.SetText(1, "TEST");
       s.StartId.Enabled = true;
       s.SetText(11, "VVV DE TEST TEST TEST QRSS BEACON 136 KHZ LOCATOR JN00AA PSE QSL VIA");
       s.StartId.Wpm = 15;
     },
     90, false},
};

enum class Load : std::uint8_t { Idle, Busy, Gui, Stall };
const char* LoadName(Load l) {
  switch (l) {
    case Load::Idle: return "idle";
    case Load::Busy: return "busy";
    case Load::Gui: return "gui";
    case Load::Stall: return "stall";
  }
  return "?";
}

// The test hook of the stall load: a step of the keying that sleeps 300 ms,
// the first one of every minute, on the keying thread itself.
class StallingMeter final : public runtime::IStepMeter {
 public:
  static constexpr std::int64_t StallNs = 300'000'000;
  void StepBegins(const runtime::ServedStep&) override {
    const std::int64_t now = RealtimeNs();
    if (!Stalls.empty() && now - Stalls.back() < 60'000'000'000) return;
    Stalls.push_back(now);
    std::this_thread::sleep_for(std::chrono::nanoseconds(StallNs));
  }
  void StepEnded() override {}
  // Whether an edge due at atNs came due during a stall (and so comes late by right).
  bool InStall(std::int64_t atNs) const {
    return std::any_of(Stalls.begin(), Stalls.end(),
                       [atNs](std::int64_t at) { return atNs >= at && atNs < at + StallNs + 100'000'000; });
  }
  std::vector<std::int64_t> Stalls;  // keying thread while the run lasts
};

// The reference: a thread of the keying thread's priority that sleeps to
// each ideal instant with clock_nanosleep(TIMER_ABSTIME) and notes how late it woke.
std::vector<double> ReferenceLoop(const std::vector<std::int64_t>& instants, const std::atomic<bool>& stop) {
  static_cast<void>(runtime::AskForRealTimePriority(runtime::KeyingThread::RealTimePriority));
  std::vector<double> lateMs;
  for (const std::int64_t at : instants) {
    if (stop.load()) break;
    const timespec until{static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) == EINTR && !stop.load()) {
    }
    if (stop.load()) break;  // woken for the end, not at the instant
    lateMs.push_back(static_cast<double>(RealtimeNs() - at) / 1e6);
  }
  return lateMs;
}

// Processes that spin for as long as the run lasts, ended with it on every way out.
class BusyProcesses {
 public:
  explicit BusyProcesses(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t child = ::fork();
      if (child == 0) {
        std::atomic<unsigned long> spin{0};
        for (;;) spin.fetch_add(1, std::memory_order_relaxed);
      }
      FChildren.push_back(child);
    }
  }
  BusyProcesses(const BusyProcesses&) = delete;
  BusyProcesses& operator=(const BusyProcesses&) = delete;
  ~BusyProcesses() {
    for (const pid_t child : FChildren) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  }

 private:
  std::vector<pid_t> FChildren;
};

struct Figures {
  std::size_t Real = 0, Ideal = 0, Shifted = 0;
  double P50 = 0, P99 = 0, Max = 0, RefP50 = 0, RefP99 = 0, IdMax = 0, KeyingCpu = 0, ProcessCpu = 0;
  bool HasId = false;
};

Figures RunOne(const Case& c, Load load, std::int64_t seconds) {
  Figures f;
  settings::KeyerSettings s;
  c.Set(s);
  s.PortNumber = 1;
  if (const auto refusal = engine::StartRefusal(s, true)) {
    std::printf("  refused: %.*s\n", static_cast<int>(refusal->size()), refusal->data());
    return f;  // nothing keyed: no edges, a failed row
  }

  // A later start a few seconds from now (the synchronised case 14 s before a minute).
  hw::SystemClock clock;
  std::int32_t startMs = engine::AddMs(clock.NowMs(), 4000);
  if (c.Sync) {
    std::int32_t minute = (startMs / 60'000 + 1) * 60'000;
    if (minute - startMs < 14'000) minute += 60'000;
    startMs = minute - 14'000;
  }
  startMs = startMs / 1000 * 1000;
  const std::int32_t startSeconds = startMs / 1000;
  const auto two = [](std::int32_t v) { return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; };
  s.StartTime = two(startSeconds / 3600) + two(startSeconds / 60 % 60) + two(startSeconds % 60);
  const std::int32_t nowMs = clock.NowMs();
  const std::int64_t untilStartMs = engine::MsUntil(startMs, nowMs);
  const std::int64_t runMs = untilStartMs + seconds * 1000;

  // The simulation from the same instant: the ideal edges.
  const std::int64_t midnight = LocalMidnightNs();
  std::vector<Edge> ideal;
  {
    settings::KeyerSettings copy = s;
    engine::Simulator sim(copy, nowMs);
    sim.SetLogStates(true);
    sim.OpenTransmit(false);
    sim.RunFor(runMs);
    bool inId = false;
    for (const engine::SimEvent& e : sim.Log().Events()) {
      if (e.Text.rfind("state ", 0) == 0) {
        inId = e.Text == "state SendingId";
        continue;
      }
      if (e.Text.rfind("key", 0) != 0 && e.Text.rfind("ptt", 0) != 0) continue;
      // From the start's time of day on, so a run past midnight stays on its day.
      ideal.push_back({midnight + (std::int64_t{nowMs} + e.ElapsedMs) * 1'000'000, e.Text, inId});
    }
  }
  f.Ideal = ideal.size();
  f.HasId = std::any_of(ideal.begin(), ideal.end(), [](const Edge& e) { return e.InId; });

  const BusyProcesses busy(load == Load::Busy ? 15 : 0);

  Pty pty;
  settings::SideConfig side;
  side.SetPortDevice("COM1", pty.Slave);
  side.SetSoundOutput("none");
  bench::StampModemLines(pty.Device(), TIOCM_RTS | TIOCM_DTR);
  settings::RunState run;
  run.KeyFormMode = settings::KeyFormMode::Transmit;
  run.StartNow = false;
  {
    runtime::SystemFactory machine;
    runtime::TransmitterRuntime transmitter(machine, run, side);
    if (!transmitter.OpenPort(settings::PortRef::Of(1))) {
      std::printf("  %s: %s\n", c.Name, transmitter.PortFailureReason().c_str());
      return f;
    }
    std::array<bench::LineChange, 4> opening{};
    static_cast<void>(bench::TakeLineChanges(opening.data(), opening.size()));  // the drop of the lines at the opening
    run.PortOpen = true;
    QuietView view;
    transmitter.SetEvents(&view);
    StallingMeter stalls;
    if (load == Load::Stall) transmitter.SetStepMeter(&stalls);

    std::vector<std::int64_t> instants;
    for (const Edge& e : ideal) instants.push_back(e.AtNs);
    std::atomic<bool> stopReference{false};
    std::vector<double> reference;
    std::thread referenceThread([&] { reference = ReferenceLoop(instants, stopReference); });

    QTimer gui;
    if (load == Load::Gui) {
      QObject::connect(&gui, &QTimer::timeout, [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < until) {
        }
      });
      gui.start(2000);
    }
    const double keyingBefore = ThreadCpuSeconds("vorel-keying");
    const double processBefore = ProcessCpuSeconds();
    const std::int64_t wallBefore = RealtimeNs();
    transmitter.Activate(s);
    transmitter.SetupTransmit();
    // A timer of this run alone: one left over from a run that ended early would cut the next one short.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    limit.start(static_cast<int>(runMs));
    QCoreApplication::exec();
    limit.stop();
    const double wall = static_cast<double>(RealtimeNs() - wallBefore) / 1e9;
    f.KeyingCpu = (ThreadCpuSeconds("vorel-keying") - keyingBefore) / wall * 100.0;
    f.ProcessCpu = (ProcessCpuSeconds() - processBefore) / wall * 100.0;
    gui.stop();
    const std::int64_t endNs = RealtimeNs();
    transmitter.Stop();
    transmitter.SetStepMeter(nullptr);
    transmitter.SetEvents(nullptr);
    stopReference.store(true);
    ::pthread_kill(referenceThread.native_handle(), SIGURG);  // out of a sleep to an instant after the end
    referenceThread.join();
    f.RefP50 = Percentile(reference, 0.5);
    f.RefP99 = Percentile(reference, 0.99);

    std::vector<bench::LineChange> changes(1 << 16);
    changes.resize(bench::TakeLineChanges(changes.data(), changes.size()));
    std::vector<Edge> real;
    for (const bench::LineChange& ch : changes) {
      if (ch.AtNs > endNs) break;  // the switch-off after the run
      if ((ch.Bits ^ ch.Before) & TIOCM_RTS) real.push_back({ch.AtNs, ch.Bits & TIOCM_RTS ? "key on" : "key off"});
      if ((ch.Bits ^ ch.Before) & TIOCM_DTR) real.push_back({ch.AtNs, ch.Bits & TIOCM_DTR ? "ptt on" : "ptt off"});
    }
    f.Real = real.size();
    std::vector<double> late;
    const std::size_t n = std::min(real.size(), ideal.size());
    for (std::size_t i = 0; i < n; ++i) {
      const double ms = static_cast<double>(real[i].AtNs - ideal[i].AtNs) / 1e6;
      const bool stalled = stalls.InStall(ideal[i].AtNs);
      if (real[i].What != ideal[i].What || ms < 0 || (ms > 50 && !stalled)) ++f.Shifted;
      if (!stalled) late.push_back(ms);
      if (ideal[i].InId) f.IdMax = std::max(f.IdMax, std::abs(ms));
    }
    // An edge the simulation has within the run and the real one missed (or the other way) is shifted too.
    std::size_t idealInRun = 0;
    for (const Edge& e : ideal) idealInRun += e.AtNs <= endNs - 50'000'000 ? 1 : 0;
    if (real.size() < idealInRun) f.Shifted += idealInRun - real.size();
    f.P50 = Percentile(late, 0.5);
    f.P99 = Percentile(late, 0.99);
    f.Max = late.empty() ? 0 : *std::max_element(late.begin(), late.end());
  }
  return f;
}

const char* Mark(bool ok) { return ok ? "yes" : "NO"; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::signal(SIGURG, [](int) {});  // wakes the reference loop at the end; nothing else
  const std::int64_t seconds = argc > 1 ? std::atoll(argv[1]) : 0;
  const std::string onlyCase = argc > 2 ? argv[2] : "";
  const std::string onlyLoad = argc > 3 ? argv[3] : "";
  const std::string policy = runtime::ProbeRealTimePriority();
  std::printf("keying thread: %s\n", policy.c_str());
  std::printf("lateness against the simulation's instants, ms; ref: the clock_nanosleep loop of the same run\n\n");
  std::printf("%-5s %-4s %4s %4s  %6s %6s %6s  %6s %6s  %6s  %5s  %6s %6s | p50 p99  id  sim  gui  cpu\n", "case",
              "load", "s", "edges", "p50", "p99", "max", "refp50", "refp99", "id max", "shift", "cpu%", "proc%");
  bool all = true;
  int runs = 0;
  for (const Case& c : Cases) {
    if (!onlyCase.empty() && onlyCase != c.Name) continue;
    for (const Load load : {Load::Idle, Load::Busy, Load::Gui, Load::Stall}) {
      if (!onlyLoad.empty() && onlyLoad != LoadName(load)) continue;
      const std::int64_t s = seconds > 0 ? std::min(seconds, c.Seconds) : c.Seconds;
      const Figures f = RunOne(c, load, s);
      ++runs;
      const bool p50 = f.P50 - f.RefP50 <= 0.2;
      const bool p99 = f.P99 - f.RefP99 <= 0.5;
      const bool id = !f.HasId || f.IdMax <= 1.0;
      const bool sim = f.Shifted == 0 && f.Real > 0;
      const bool gui = load != Load::Gui || f.Max < 5.0;
      const bool cpu = f.KeyingCpu <= 0.1;
      all = all && p50 && p99 && id && sim && gui && cpu;
      std::printf("%-5s %-4s %4lld %5zu  %6.3f %6.3f %6.3f  %6.3f %6.3f  %6s  %5zu  %6.3f %6.3f | %-3s %-3s %-3s %-4s %-4s %s\n",
                  c.Name, LoadName(load), static_cast<long long>(s), f.Real, f.P50, f.P99, f.Max, f.RefP50, f.RefP99,
                  f.HasId ? std::to_string(f.IdMax).substr(0, 6).c_str() : "-", f.Shifted, f.KeyingCpu, f.ProcessCpu,
                  Mark(p50), Mark(p99), f.HasId ? Mark(id) : "-", Mark(sim), load == Load::Gui ? Mark(gui) : "-",
                  Mark(cpu));
      std::fflush(stdout);
    }
  }
  all = all && runs > 0;  // a case or load named wrongly runs nothing
  std::printf("\nevery goal holds: %s\n", all ? "yes" : "NO");
  return all ? 0 : 1;
}
