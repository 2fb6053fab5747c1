// vorel-cli run and the signals of a terminal, each run in a child of the
// test (which carries the modem-line shim, so the child's port is a pty
// whose lines the shim answers): Ctrl-Z stops it with every line off and
// ends the text, a terminal that goes away ends the run, a stderr on a
// closed pipe ends nothing.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "cli/CliApp.h"
#include "cli/Command.h"
#include "hw/ModemLineShim.h"
#include "settings/SettingsFile.h"
#include "support/ReadFile.h"
#include "support/RealtimeUs.h"
#include "support/TempDir.h"

namespace vorel::cli {
Command RunCommand();
}  // namespace vorel::cli

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vorel::testing_support::ReadFile;

using vorel::testing_support::NowUs;

// Waits for a file to hold text, in real time.
bool WaitForText(const fs::path& file, const std::string& text, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (ReadFile(file).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class RunSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[64] = {};
    ASSERT_EQ(openpty(&FPortMaster, &FPortSlave, name, nullptr, nullptr), 0);
    struct stat st {};
    ASSERT_EQ(stat(name, &st), 0);
    FPortDevice = st.st_rdev;
    std::ofstream(FDir / "vorel.ini") << "[ports]\nCOM1=" << name << "\n[sound]\noutput=none\n";
  }
  void TearDown() override {
    close(FPortMaster);
    close(FPortSlave);
  }

  // The beacon: "TTT" at 400 ms dots; endless: repeats every minute.
  void WriteSettings(bool endless) {
    vorel::settings::KeyerSettings s;
    s.SetText(1, "TTT");
    s.SelectedText = 1;
    s.DotLengthMs = 400;
    s.RepeatCount = endless ? 0 : 1;
    s.RepeatInterval = 1;
    s.PortNumber = 1;
    vorel::settings::SettingsFile file;
    ASSERT_TRUE(file.Save(FDir / "VOREL.SET", s));
  }

  // run in a child: before() there first (a session, a terminal), stderr
  // into a file unless before() set it; the shim's line calls, "CALL@US"
  // one a line, into lines.txt at its end.
  pid_t StartRun(const std::function<void()>& before, bool endless) {
    WriteSettings(endless);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    unsetenv("NOTIFY_SOCKET");
    unsetenv("INVOCATION_ID");
    unsetenv("JOURNAL_STREAM");
    setenv("XDG_RUNTIME_DIR", (FDir / "run").c_str(), 1);
    const int err = open((FDir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, STDERR_FILENO);
    before();
    alarm(30);
    vorel::testing::WatchModemLines(FPortDevice, TIOCM_RTS | TIOCM_DTR);
    std::ostringstream out;
    std::vector<std::string> args{"--settings", (FDir / "VOREL.SET").string(), "run", "--log",
                                  (FDir / "log.csv").string()};
    if (endless) args.push_back("--endless");
    const std::vector<vorel::cli::Command> commands{vorel::cli::RunCommand()};
    const int status = vorel::cli::RunCli(commands, args, out, std::cerr);
    std::ofstream lines(FDir / "lines.txt");
    const vorel::testing::ModemLines& seen = vorel::testing::WatchedModemLines();
    for (std::size_t i = 0; i < seen.Calls.size(); ++i) lines << seen.Calls[i] << '@' << seen.CallsAtUs[i] << '\n';
    lines.close();
    _exit(status);
  }

  // The lines as the shim had them at atUs (RTS the key, DTR the PTT), and whether any came on in [fromUs, toUs).
  struct LinesAt {
    bool Rts = true;
    bool Dtr = true;
    bool OnBetween = false;
  };
  LinesAt Lines(std::int64_t fromUs, std::int64_t toUs) const {
    LinesAt at;
    std::istringstream in(ReadFile(FDir / "lines.txt"));
    for (std::string line; std::getline(in, line);) {
      const std::size_t sep = line.rfind('@');
      const std::string call = line.substr(0, sep);
      const std::int64_t us = std::stoll(line.substr(sep + 1));
      if (us >= toUs || call == "get") continue;
      const bool on = call.rfind("bis", 0) == 0 || call.rfind("set", 0) == 0;
      if (us >= fromUs && on) at.OnBetween = true;
      if (call.find("rts") != std::string::npos) at.Rts = on;
      if (call.find("dtr") != std::string::npos) at.Dtr = on;
    }
    return at;
  }

  static int WaitExit(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }

  vorel::testing_support::TempDir FDir;
  int FPortMaster = -1;
  int FPortSlave = -1;
  dev_t FPortDevice = 0;
};

// Ctrl-Z in the middle of the text: every line off before the process
// stops; after SIGCONT the text has ended with the interruption logged, and
// the beacon waits for its next start.
TEST_F(RunSignals, CtrlZSwitchesEverythingOffBeforeTheStopAndEndsTheText) {
  const pid_t pid = StartRun([] { setpgid(0, 0); }, true);
  ASSERT_TRUE(WaitForText(FDir / "log.csv", "text start", 10s)) << ReadFile(FDir / "stderr.txt");
  std::this_thread::sleep_for(1200ms);  // into the first dash
  const std::int64_t stopUs = NowUs();
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the run stops as Ctrl-Z asks";
  std::this_thread::sleep_for(1500ms);
  const std::int64_t continueUs = NowUs();
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  EXPECT_TRUE(WaitForText(FDir / "log.csv", "interrupted", 5s)) << ReadFile(FDir / "log.csv");
  std::this_thread::sleep_for(1500ms);  // no dash resumes
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(WaitExit(pid), 128 + SIGTERM) << ReadFile(FDir / "stderr.txt");

  const LinesAt stopped = Lines(stopUs, continueUs);
  EXPECT_FALSE(stopped.Rts) << "the key was off while stopped";
  EXPECT_FALSE(stopped.Dtr) << "the PTT was off while stopped";
  EXPECT_FALSE(Lines(stopUs + 100'000, NowUs()).OnBetween) << "nothing keyed after the stop";
  const std::string log = ReadFile(FDir / "log.csv");
  EXPECT_THAT(log, ::testing::HasSubstr("the program was stopped (SIGTSTP) for "));
  EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("text end,\"TTT\",sent")));
}

// A terminal that goes away (its master closed) hangs up the run it
// controls: everything off, exit 129.
TEST_F(RunSignals, AClosedTerminalEndsTheRunWithEveryLineOff) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const pid_t pid = StartRun(
      [&] {
        close(master);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
      },
      true);
  close(slave);
  ASSERT_TRUE(WaitForText(FDir / "log.csv", "text start", 10s)) << ReadFile(FDir / "stderr.txt");
  std::this_thread::sleep_for(600ms);
  close(master);
  EXPECT_EQ(WaitExit(pid), 128 + SIGHUP) << ReadFile(FDir / "stderr.txt");
  const LinesAt end = Lines(0, NowUs());
  EXPECT_FALSE(end.Rts);
  EXPECT_FALSE(end.Dtr);
  EXPECT_THAT(ReadFile(FDir / "log.csv"), ::testing::HasSubstr("run end"));
}

// stderr on a pipe whose reader is gone (`run 2>&1 | head -2`): the run goes
// on to the end of its text.
TEST_F(RunSignals, AClosedPipeOnStderrEndsNothing) {
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const pid_t pid = StartRun([&] { dup2(ends[1], STDERR_FILENO); }, false);
  close(ends[1]);
  EXPECT_EQ(WaitExit(pid), 0) << "not ended by SIGPIPE";
  EXPECT_THAT(ReadFile(FDir / "log.csv"), ::testing::HasSubstr("run end"));
}

}  // namespace
