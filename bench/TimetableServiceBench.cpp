// The service's beacon, `vorel-cli run --endless --timetable FILE`, hosted
// in this process as systemd runs it (a notify socket read as systemd reads
// it, the status file, the transmission log), on a pty whose modem lines the
// ioctl shim answers: the CPU the process uses over a window of a 10-minute
// cycle, from READY to SIGTERM. A cycle of real time is long and mostly the
// same; the window holds what a cycle is made of: a Morse slot, idle time,
// a second slot and idle time after it.
//
// - audio: vorel.ini's [audio] output=default through a private PulseAudio
//   null sink (as bench_audio_edges plays): a QRSS slot sounded by the card,
//   then a WSPR-2 slot on the next even minute at least a minute on, then
//   20 s idle (about 4 to 5 minutes). Goal: at most 1 % of a core.
// - lines: no sound card: the QRSS slot, then a DFCW slot 90 s after it,
//   then 20 s idle (about 2.5 minutes). Goal: at most 0.1 % of a core.
//
// - cycle (after either or both): the window runs on to the cycle's end, 10
//   minutes from READY, so it holds a whole cycle with its idle time.
//
//   bench_timetable_service [audio|lines] [cycle]   both phases when none is named

#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliApp.h"
#include "cli/Command.h"
#include "hw/ModemLineShim.h"
#include "hw/audio/PrivatePulse.h"
#include "settings/SettingsFile.h"
#include "support/TempDir.h"
#include "timetable/Timetable.h"

namespace vorel::cli {
Command RunCommand();
}  // namespace vorel::cli

namespace {

using namespace vorel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

// Each thread's CPU seconds so far, by its name and id (/proc/self/task/*/stat).
std::map<std::string, double> ThreadCpuSeconds() {
  std::map<std::string, double> threads;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stod(field);
      if (i == 15) stime = std::stod(field);
    }
    threads[stat.substr(open + 1, close - open - 1) + " " + task.path().filename().string()] = (utime + stime) / tick;
  }
  return threads;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t UtcSecondsNow() {
  return std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string CycleTime(std::int64_t utcSeconds) {
  return timetable::CycleTimeText(static_cast<std::int32_t>(utcSeconds % 600));
}

// systemd's end of the notify socket: bound, and read while the run goes on.
class NotifyReader {
 public:
  explicit NotifyReader(const fs::path& path) {
    FFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    if (FFd >= 0 && bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      setenv("NOTIFY_SOCKET", path.c_str(), 1);
      setenv("WATCHDOG_USEC", "10000000", 1);
      setenv("WATCHDOG_PID", std::to_string(getpid()).c_str(), 1);
    }
  }
  ~NotifyReader() {
    if (FFd >= 0) close(FFd);
    unsetenv("NOTIFY_SOCKET");
    unsetenv("WATCHDOG_USEC");
    unsetenv("WATCHDOG_PID");
  }
  NotifyReader(const NotifyReader&) = delete;
  NotifyReader& operator=(const NotifyReader&) = delete;
  // The messages come in; true once READY=1 has.
  bool Drain() {
    char buffer[4096];
    for (ssize_t n; (n = recv(FFd, buffer, sizeof buffer, 0)) > 0;)
      FReady = FReady || std::string(buffer, static_cast<std::size_t>(n)) == "READY=1";
    return FReady;
  }

 private:
  int FFd = -1;
  bool FReady = false;
};

struct Phase {
  const char* Name;
  bool Audio;
  double GoalPercent;
  bool WholeCycle;
};

// One window of the service's run; false when it could not be run.
bool RunPhase(const Phase& phase) {
  vorel::testing_support::TempDir dir;
  int master = -1;
  int slave = -1;
  char name[64] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return false;
  }
  struct stat st {};
  stat(name, &st);
  vorel::testing::WatchModemLines(st.st_rdev, TIOCM_RTS | TIOCM_DTR);

  // The slots of the window, a few seconds from now.
  const std::int64_t morse = UtcSecondsNow() + 6;
  std::int64_t second = morse + 90;
  std::string secondSlot = " dfcw variant=single dot=3000 text=2";
  if (phase.Audio) {
    second = (morse + 60 + 119) / 120 * 120;  // WSPR-2 on an even minute
    secondSlot = " wspr-2";
  }
  // A whole cycle ends before the next one's first slot is set up.
  const double windowEnd = phase.WholeCycle ? static_cast<double>(morse) + 600 - 6
                                            : static_cast<double>(second) + (phase.Audio ? 112 : 40) + 20;
  std::ofstream(dir / "tt.ini") << "[timetable]\ncycle=10\nslot=" << CycleTime(morse)
                                << " qrss ratio=3 dot=3000 text=1\nslot=" << CycleTime(second) << secondSlot << '\n';
  std::ofstream(dir / "vorel.ini") << "[ports]\nCOM1=" << name << "\n[sound]\noutput=none\n"
                                   << (phase.Audio ? "[audio]\noutput=default\n" : "")
                                   << "[digital]\ncall=G4ABC\ngrid=IO91\ndbm=37\n";
  settings::KeyerSettings s;
  s.SetText(1, "VE");
  s.SetText(2, "TEST");
  s.SelectedText = 1;
  s.RepeatCount = 0;
  s.PortNumber = 1;
  settings::SettingsFile file;
  if (!file.Save(dir / "VOREL.SET", s)) {
    std::fprintf(stderr, "cannot write %s\n", (dir / "VOREL.SET").c_str());
    return false;
  }
  // The status file on a tmpfs, as /run is under systemd.
  vorel::testing_support::TempDir runtime("/dev/shm");
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  NotifyReader notify(dir / "notify");

  std::atomic<bool> running{true};
  double cpuFrom = 0;
  double wallFrom = 0;
  double cpuTo = 0;
  double wallTo = 0;
  std::map<std::string, double> threadsFrom;
  std::map<std::string, double> threadsTo;
  std::thread systemd([&] {
    // Not the service's own: left out of its figure.
    pthread_setname_np(pthread_self(), "bench-systemd");
    while (running && !notify.Drain()) std::this_thread::sleep_for(50ms);
    cpuFrom = CpuSeconds();
    wallFrom = WallSeconds();
    threadsFrom = ThreadCpuSeconds();
    while (running && static_cast<double>(UtcSecondsNow()) < windowEnd) {
      notify.Drain();
      std::this_thread::sleep_for(200ms);
    }
    cpuTo = CpuSeconds();
    wallTo = WallSeconds();
    threadsTo = ThreadCpuSeconds();
    kill(getpid(), SIGTERM);
  });
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<cli::Command> commands{cli::RunCommand()};
  const std::vector<std::string> args{"--settings", (dir / "VOREL.SET").string(), "run", "--endless", "--timetable",
                                      (dir / "tt.ini").string(), "--log", (dir / "log.csv").string()};
  const int status = cli::RunCli(commands, args, out, err);
  running = false;
  systemd.join();
  close(master);
  close(slave);
  std::ifstream log(dir / "log.csv");
  std::string line;
  int slots = 0;
  int texts = 0;
  while (std::getline(log, line)) {
    slots += line.find(",slot,") != std::string::npos ? 1 : 0;
    texts += line.find(",text end,") != std::string::npos ? 1 : 0;
  }
  const double wall = wallTo - wallFrom;
  double cpu = cpuTo - cpuFrom;
  for (const auto& [thread, seconds] : threadsTo) {
    const auto from = threadsFrom.find(thread);
    if (thread.rfind("bench-systemd", 0) == 0) cpu -= seconds - (from == threadsFrom.end() ? 0 : from->second);
  }
  const double percent = wall > 0 ? 100 * cpu / wall : 0;
  std::printf("%s: %.0f s from READY, %d slots, %d sent, exit %d: CPU %.3f %% of one core (goal %.1f %%)\n",
              phase.Name, wall, slots, texts, status, percent, phase.GoalPercent);
  // Where it went, thread by thread (the scheduler's count, in clock ticks).
  for (const auto& [thread, seconds] : threadsTo) {
    const auto from = threadsFrom.find(thread);
    const double used = seconds - (from == threadsFrom.end() ? 0 : from->second);
    if (used > 0) std::printf("  %-24s %.3f %%\n", thread.c_str(), 100 * used / wall);
  }
  if (status != 128 + SIGTERM || texts != 2) std::fprintf(stderr, "%s", err.str().c_str());
  std::fflush(stdout);
  return status == 128 + SIGTERM;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  const bool whole = !words.empty() && words.back() == "cycle";
  if (whole) words.pop_back();
  const std::string only = words.empty() ? "" : words.front();
  if (words.size() > 1 || (!only.empty() && only != "audio" && only != "lines")) {
    std::fprintf(stderr, "usage: bench_timetable_service [audio|lines] [cycle]\n");
    return 2;
  }
  bool ok = true;
  if (only.empty() || only == "lines") ok = RunPhase({"lines", false, 0.1, whole}) && ok;
  if (only.empty() || only == "audio") {
    vorel::testing_support::PrivatePulse pulse;
    if (!pulse.Ready()) {
      std::fprintf(stderr, "pulseaudio cannot start here:\n%s", pulse.LogText().c_str());
      return 1;
    }
    ok = RunPhase({"audio", true, 1.0, whole}) && ok;
  }
  return ok ? 0 : 1;
}
