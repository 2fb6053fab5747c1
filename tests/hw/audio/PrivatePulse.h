#pragma once

// A PulseAudio daemon of our own with one null sink, for as long as the
// object lives: its runtime folder and a HOME whose .asoundrc sends ALSA's
// default device to it, so PortAudio -> ALSA -> the pulse plugin -> this
// daemon, and nothing reaches a real card. The environment of this process
// points at it (HOME, PULSE_SERVER, XDG_RUNTIME_DIR, PULSE_RUNTIME_PATH) and
// is put back at the end; the daemon and any recorder are stopped on every path.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace vorel::testing_support {

inline constexpr const char* PrivateSinkName = "vorel_test";

// A child process, stopped (SIGTERM, then SIGKILL) when it goes.
class Child {
 public:
  Child() = default;
  // Starts argv[0] from PATH, with stdout into outPath when one is given; stderr into errPath.
  // The child gets SIGTERM when this process ends in any way, a crash or a
  // kill included, so no daemon outlives the test.
  bool Spawn(std::vector<std::string> argv, const std::string& outPath, const std::string& errPath) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t parent = getpid();
    FPid = fork();
    if (FPid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);  // the parent is already gone
      const int in = open("/dev/null", O_RDONLY);
      const int out = outPath.empty() ? -1 : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(err, 2) < 0 || (out >= 0 && dup2(out, 1) < 0)) _exit(127);
      execvp(args[0], args.data());
      _exit(127);
    }
    if (FPid < 0) return false;
    // A program that is not there ends at once with 127.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Alive();
  }
  // SIGTERM (or sig), and the wait for it, SIGKILL after two seconds.
  void Stop(int sig = SIGTERM) {
    if (FPid <= 0) return;
    kill(FPid, sig);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
        FPid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
  bool Alive() {
    if (FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == FPid) FPid = -1;  // ended and reaped
    return FPid > 0;
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

 private:
  pid_t FPid = -1;
};

// Runs a command to its end; its exit status, or -1.
inline int RunToEnd(std::vector<std::string> argv, const std::string& errPath) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (error != 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PrivatePulse {
 public:
  PrivatePulse() {
    const auto run = FDir / "run";
    const auto home = FDir / "home";
    std::filesystem::create_directories(run);
    std::filesystem::create_directories(home);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    std::ofstream(home / ".asoundrc") << "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
    Set("HOME", home.string());
    Set("XDG_RUNTIME_DIR", run.string());
    Set("PULSE_RUNTIME_PATH", run.string());
    Set("PULSE_SERVER", "unix:" + (run / "native").string());
    Set("JACK_NO_START_SERVER", "1");
    const std::string sink = std::string("module-null-sink sink_name=") + PrivateSinkName +
                             " rate=48000 channels=1 format=float32le";
    // As root in a container: not a system daemon, never exiting on its own.
    FStarted = FDaemon.Spawn({"pulseaudio", "-n", "--system=false", "--daemonize=no", "--exit-idle-time=-1",
                              "--disallow-exit", "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr",
                              "-L", "module-native-protocol-unix", "-L", sink},
                             "", Log());
    // Ready once a client gets an answer (a few hundred ms), never waited for longer than 5 s.
    for (int i = 0; FStarted && i < 50; ++i) {
      if (!FDaemon.Alive()) break;
      if (RunToEnd({"pactl", "info"}, Log()) == 0) {
        FReady = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~PrivatePulse() {
    FDaemon.Stop();
    for (const auto& [name, value] : FSaved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  PrivatePulse(const PrivatePulse&) = delete;
  PrivatePulse& operator=(const PrivatePulse&) = delete;

  bool Ready() const { return FReady; }
  // What the daemon and its clients said, for a skip or a failure message.
  std::string Log() const { return (FDir / "pulse.log").string(); }
  std::string LogText() const {
    std::ifstream in(Log());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path operator/(const std::string& name) const { return FDir / name; }
  // Records the sink's monitor as raw mono float samples at 48 kHz into path.
  bool Record(Child& recorder, const std::filesystem::path& path) const {
    return recorder.Spawn({"parec", "-d", std::string(PrivateSinkName) + ".monitor", "--format=float32le",
                           "--rate=48000", "--channels=1", "--latency-msec=20", "--raw"},
                          path.string(), Log());
  }

 private:
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    setenv(name.c_str(), value.c_str(), 1);
  }

  TempDir FDir;
  std::map<std::string, std::optional<std::string>> FSaved;
  Child FDaemon;
  bool FStarted = false;
  bool FReady = false;
};

// Raw float32 samples as parec wrote them.
inline std::vector<float> ReadRawFloats(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<float> samples;
  float value = 0;
  while (in.read(reinterpret_cast<char*>(&value), sizeof value)) samples.push_back(value);
  return samples;
}

}  // namespace vorel::testing_support
