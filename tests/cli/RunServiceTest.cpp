// vorel-cli run as a service, hosted in the test's own process on a pty
// whose modem lines the ioctl shim answers: what systemd hears on a notify
// socket of the test's own, the status file while it runs, the transmission
// log and the edge log against the line changes the shim saw, SIGHUP.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "cli/CliApp.h"
#include "cli/Command.h"
#include "cli/RunServiceFixture.h"
#include "core/Ticks.h"
#include "hw/ModemLineShim.h"
#include "service/StatusFile.h"
#include "service/UtcTime.h"
#include "settings/SettingsFile.h"
#include "support/NotifySocket.h"
#include "support/ReadFile.h"
#include "support/RealtimeUs.h"

namespace vorel::cli {
Command RunCommand();
Command StatusCommand();
}  // namespace vorel::cli

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vorel::testing_support::Fields;
using vorel::testing_support::LineChange;
using vorel::testing_support::Lines;
using vorel::testing_support::Look;
using vorel::testing_support::Message;
using vorel::testing_support::NowUs;
using vorel::testing_support::ReadFile;
using vorel::testing_support::UsOf;
using RunService = vorel::testing_support::RunServiceFixture;

// What the test, as systemd and as a person at another shell, saw of the run.
struct Observed {
  std::vector<Message> Notify;
  std::vector<Look> Looks;
  std::atomic<std::int64_t> BlockFromUs = 0;  // on the event loop's thread
  std::atomic<std::int64_t> BlockToUs = 0;
  std::int64_t HangUpUs = 0;
  int StatusExit = -1;
  std::string StatusOut;
};

TEST_F(RunService, ARunTellsSystemdKeepsItsStatusFileAndLogsEveryEventAndEdge) {
  std::atomic<bool> running{true};
  Observed seen;
  const auto drain = [&] {
    for (const std::string& m : Received()) seen.Notify.push_back({NowUs(), m});
  };
  const auto has = [&](const std::string& text) {
    for (const Message& m : seen.Notify)
      if (m.Text == text) return true;
    return false;
  };
  const auto waitFor = [&](const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end && running) {
      drain();
      std::this_thread::sleep_for(20ms);
    }
    drain();
    return done();
  };

  std::thread operatorThread([&] {
    if (!waitFor([&] { return has("READY=1"); }, 10s)) return;
    // Halfway through the first text the station changes the dot length and says so.
    const auto hangUp = std::chrono::steady_clock::now() + 1500ms;
    waitFor([&] { return std::chrono::steady_clock::now() >= hangUp; }, 2s);
    Write(500);
    seen.HangUpUs = NowUs();
    kill(getpid(), SIGHUP);
    // Between the texts: the status file says what comes next.
    waitFor(
        [&] {
          const Look look = LookAtStatus();
          if (look.Inode != 0) seen.Looks.push_back(look);
          return look.Parsed && look.Record.Status.State == "WaitNextTransmission";
        },
        15s);
    // The engine blocked (a hung event loop): no ping may come while it is.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&seen] {
          seen.BlockFromUs = NowUs();
          std::this_thread::sleep_for(1500ms);
          seen.BlockToUs = NowUs();
        },
        Qt::QueuedConnection);
    // Until the ticks have run a while after the block.
    const auto lookEnd = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < lookEnd &&
           (seen.BlockToUs == 0 || NowUs() < seen.BlockToUs + 1'500'000)) {
      drain();
      if (const Look look = LookAtStatus(); look.Inode != 0) seen.Looks.push_back(look);
      std::this_thread::sleep_for(50ms);
    }
    // Another shell asks what runs.
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<vorel::cli::Command> status{vorel::cli::StatusCommand()};
    const std::vector<std::string> args{"--settings", SettingsPath().string(), "status"};
    seen.StatusExit = vorel::cli::RunCli(status, args, out, err);
    seen.StatusOut = out.str();
    kill(getpid(), SIGTERM);
  });

  std::ostringstream out;
  std::ostringstream err;
  const std::vector<vorel::cli::Command> commands{vorel::cli::RunCommand()};
  const std::vector<std::string> args{"--settings", SettingsPath().string(), "run", "--endless",
                                      "--log", (FDir / "log.csv").string(), "--edge-log",
                                      (FDir / "edges.csv").string()};
  const int status = vorel::cli::RunCli(commands, args, out, err);
  running = false;
  operatorThread.join();
  drain();
  ASSERT_EQ(status, 128 + SIGTERM) << err.str();

  const std::vector<LineChange> shim = ShimChanges();
  ASSERT_GE(shim.size(), 6u) << "ptt on, T, E, ptt off at least";
  const std::vector<std::string> errLines = Lines(err.str());

  {
    SCOPED_TRACE("the notify protocol");
    ASSERT_FALSE(seen.Notify.empty());
    // READY once the port is open and its lines are down, before anything is keyed.
    std::size_t ready = 0;
    while (ready < seen.Notify.size() && seen.Notify[ready].Text != "READY=1") ++ready;
    ASSERT_LT(ready, seen.Notify.size());
    const vorel::testing::ModemLines& lines = vorel::testing::WatchedModemLines();
    ASSERT_FALSE(lines.CallsAtUs.empty());
    EXPECT_GT(seen.Notify[ready].AtUs, lines.CallsAtUs.front()) << "READY before the port was opened";
    EXPECT_GT(shim.front().AtUs, lines.CallsAtUs.front());
    EXPECT_EQ(shim.front().Line, "ptt");
    // STATUS follows the status line, change by change, as stderr shows it.
    std::vector<std::string> statuses;
    for (const Message& m : seen.Notify)
      if (m.Text.rfind("STATUS=", 0) == 0) statuses.push_back(m.Text.substr(7));
    std::vector<std::string> shown;
    const char* notStatus[] = {"vorel-cli: ", "run start", "text start", "text end", "identification",
                               "failure", "resume", "clock step", "reload", "run end"};
    for (const std::string& line : errLines) {
      bool status = true;
      for (const char* prefix : notStatus) status = status && line.rfind(prefix, 0) != 0;
      if (status) shown.push_back(line);
    }
    EXPECT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses, shown);
    // SIGHUP: reloading, then ready again with the settings read.
    std::size_t reloading = 0;
    while (reloading < seen.Notify.size() && seen.Notify[reloading].Text != "RELOADING=1") ++reloading;
    ASSERT_LT(reloading, seen.Notify.size());
    EXPECT_GT(seen.Notify[reloading].AtUs, seen.HangUpUs);
    bool readyAgain = false;
    for (std::size_t i = reloading; i < seen.Notify.size(); ++i) readyAgain = readyAgain || seen.Notify[i].Text == "READY=1";
    EXPECT_TRUE(readyAgain);
    // WATCHDOG at every tick, none while the engine was blocked.
    std::vector<std::int64_t> pings;
    for (const Message& m : seen.Notify)
      if (m.Text == "WATCHDOG=1") pings.push_back(m.AtUs);
    EXPECT_GE(pings.size(), 15u) << "about one a tick, none closer than a quarter of the period";
    std::size_t during = 0;
    std::size_t after = 0;
    ASSERT_GT(seen.BlockToUs, seen.BlockFromUs) << "the engine was never blocked";
    // A ping sent just before the block may arrive a moment into it.
    for (const std::int64_t at : pings) {
      if (at > seen.BlockFromUs + 50'000 && at < seen.BlockToUs) ++during;
      if (at > seen.BlockToUs + 200'000 && at < seen.BlockToUs + 1'200'000) ++after;
    }
    EXPECT_EQ(during, 0u) << "a ping while the engine was blocked";
    EXPECT_GE(after, 2u) << "the pings come back with the ticks";
    EXPECT_EQ(seen.Notify.back().Text, "STOPPING=1");
    EXPECT_EQ(err.str().find("cannot notify systemd"), std::string::npos) << "a manager that reads gets every message";
  }

  {
    SCOPED_TRACE("the status file");
    ASSERT_FALSE(seen.Looks.empty());
    std::set<ino_t> inodes;
    std::set<std::int64_t> updates;
    std::set<std::string> states;
    for (const Look& look : seen.Looks) {
      // Replaced by a rename: every look reads a whole file.
      EXPECT_TRUE(look.Parsed);
      inodes.insert(look.Inode);
      updates.insert(look.Record.Updated.time_since_epoch().count());
      states.insert(look.Record.Status.State);
      EXPECT_EQ(look.Record.Pid, getpid());
      EXPECT_EQ(look.Record.Status.ClockHealth.rfind("clock ", 0), 0u) << look.Record.Status.ClockHealth;
    }
    EXPECT_GE(inodes.size(), 3u) << "rewritten once a second, each time a new file";
    EXPECT_GE(updates.size(), 3u);
    EXPECT_TRUE(states.contains("WaitNextTransmission"));
    const Look& waiting = seen.Looks.back();
    EXPECT_FALSE(waiting.Record.Status.KeyOn);
    EXPECT_FALSE(waiting.Record.Status.PttOn);
    ASSERT_TRUE(waiting.Record.Status.NextStart.has_value());
    // The repeat a minute after the first start.
    const std::int64_t nextUs = waiting.Record.Status.NextStart->time_since_epoch().count() * 1000;
    EXPECT_NEAR(static_cast<double>(nextUs - shim.front().AtUs), 60e6, 1.2e6);
    EXPECT_FALSE(waiting.Record.Status.TimeLeftMs.has_value()) << "an endless beacon";
    // A clean stop takes it away, and no temporary file of a rewrite is left.
    EXPECT_TRUE(fs::is_empty(FDir / "run" / "vorel"));
    EXPECT_EQ(seen.StatusExit, 0);
    EXPECT_NE(seen.StatusOut.find("state         WaitNextTransmission\n"), std::string::npos) << seen.StatusOut;
  }

  {
    SCOPED_TRACE("the transmission log");
    const std::vector<std::string> log = Lines(ReadFile(FDir / "log.csv"));
    ASSERT_GE(log.size(), 5u) << ReadFile(FDir / "log.csv");
    EXPECT_EQ(log[0], "time,event,text,detail");
    std::vector<std::string> events;
    for (std::size_t i = 1; i < log.size(); ++i) {
      const std::vector<std::string> f = Fields(log[i]);
      ASSERT_EQ(f.size(), 4u) << log[i];
      const std::int64_t at = UsOf(f[0]);
      EXPECT_NEAR(static_cast<double>(at), static_cast<double>(NowUs()), 60e6) << f[0];
      EXPECT_EQ(f[0].back(), 'Z');
      events.push_back(f[1] + "|" + f[2]);
      if (f[1] == "text start") {
        // The first text keeps its dot length: the new one waits for the next repeat.
        EXPECT_NE(f[3].find("dot 300 ms"), std::string::npos) << f[3];
        // It started with the PTT, as the shim saw it.
        EXPECT_GE(at, shim.front().AtUs / 1000 * 1000 - 1000);
      }
    }
    const std::vector<std::string> expected{"run start|", "text start|TE", "text end|TE", "run end|"};
    EXPECT_EQ(events, expected);
    EXPECT_NE(log.back().find("stopped by signal 15; edges " + std::to_string(shim.size()) + ", late by p50 "),
              std::string::npos)
        << log.back();
    // The same events on stderr, for the journal.
    EXPECT_NE(err.str().find("\ntext start: \"TE\", text 1, QRSS ratio"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("vorel-cli: SIGHUP: VOREL.SET and vorel.ini read again"), std::string::npos);
  }

  {
    SCOPED_TRACE("the edge log");
    const std::vector<std::string> edges = Lines(ReadFile(FDir / "edges.csv"));
    ASSERT_EQ(edges.size(), shim.size() + 1) << ReadFile(FDir / "edges.csv");
    EXPECT_EQ(edges[0], "intended,made,line,state,difference_ms");
    std::vector<std::int64_t> keyUs;  // the key's edges, intended
    for (std::size_t i = 0; i < shim.size(); ++i) {
      const std::vector<std::string> f = Fields(edges[i + 1]);
      ASSERT_EQ(f.size(), 5u) << edges[i + 1];
      const std::int64_t intended = UsOf(f[0]);
      const std::int64_t made = UsOf(f[1]);
      EXPECT_EQ(f[2], shim[i].Line) << i;
      EXPECT_EQ(f[3], shim[i].On ? "on" : "off") << i;
      // Read back right after the switch the shim saw.
      EXPECT_GE(made, shim[i].AtUs) << i;
      // Loose bounds: a loaded machine (the sanitizer pass) is slow; how
      // punctual the ticks are is the benchmark's business, not this test's.
      EXPECT_LT(made - shim[i].AtUs, 50'000) << i;
      // A tick's mark + guard, the instant it is due, a little before the switch.
      EXPECT_EQ(intended % 100'000, vorel::core::TickGuardMs * 1000) << f[0];
      EXPECT_GE(made - intended, 0) << i;
      EXPECT_LT(made - intended, 250'000) << i;
      EXPECT_EQ(f[4], vorel::service::FormatUsAsMs(made - intended));
      if (f[2] == "key") keyUs.push_back(intended);
    }
    // "TE" at 300 ms dots: a dash of 3, a letter space of 3, a dot. The new
    // dot length waits for the next repeat; a late tick moves an edge by 100 ms.
    ASSERT_EQ(keyUs.size(), 4u);
    EXPECT_NEAR(static_cast<double>(keyUs[3] - keyUs[0]), 2'100'000.0, 150'000.0);
    EXPECT_NEAR(static_cast<double>(keyUs[3] - keyUs[2]), 300'000.0, 150'000.0);
    EXPECT_NE(errLines.back().find("vorel-cli: edges " + std::to_string(shim.size()) + ", late by p50 "),
              std::string::npos)
        << errLines.back();
  }
}

TEST_F(RunService, IntoTheJournalGoTheEventsNotTheStatusLineWhichSystemdHas) {
  // stderr is the journal's stream, as systemd names it in JOURNAL_STREAM.
  struct stat err {};
  ASSERT_EQ(fstat(STDERR_FILENO, &err), 0);
  setenv("JOURNAL_STREAM", (std::to_string(err.st_dev) + ":" + std::to_string(err.st_ino)).c_str(), 1);
  std::ostringstream out;
  std::ostringstream journal;
  const std::vector<vorel::cli::Command> commands{vorel::cli::RunCommand()};
  const std::vector<std::string> args{"--settings", SettingsPath().string(), "--set", "RepeatCount=1",
                                      "--set", "Texts1=E", "run"};
  // systemd reads as it goes.
  std::atomic<bool> running{true};
  std::vector<std::string> received;
  std::thread manager([&] {
    while (running) {
      for (std::string& m : Received()) received.push_back(std::move(m));
      std::this_thread::sleep_for(20ms);
    }
  });
  const int status = vorel::cli::RunCli(commands, args, out, journal);
  running = false;
  manager.join();
  for (std::string& m : Received()) received.push_back(std::move(m));
  unsetenv("JOURNAL_STREAM");
  ASSERT_EQ(status, vorel::cli::ExitOk) << journal.str();
  std::vector<std::string> statuses;
  for (const std::string& m : received)
    if (m.rfind("STATUS=", 0) == 0) statuses.push_back(m.substr(7));
  ASSERT_GE(statuses.size(), 3u);
  for (const std::string& line : statuses)
    EXPECT_EQ(journal.str().find(line), std::string::npos) << "a status line in the journal: " << line;
  const std::vector<std::string> lines = Lines(journal.str());
  // The clock's health comes first, before the port is opened.
  ASSERT_GE(lines.size(), 5u) << journal.str();
  EXPECT_EQ(lines[0].rfind("vorel-cli: clock ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("run start: COM1 (", 0), 0u) << lines[1];
  // The run keys from the program's keying thread, whichever priority it got.
  EXPECT_THAT(lines[1], ::testing::ContainsRegex(", keying thread: (real-time|normal) priority \\(SCHED_"));
  EXPECT_EQ(lines[2], "text start: \"E\", text 1, QRSS ratio 3, dot 300 ms, once");
  EXPECT_EQ(lines[3], "text end: \"E\", sent");
  EXPECT_EQ(lines[4].rfind("run end: the transmission ended; edges 4, late by p50 ", 0), 0u) << lines[4];
  EXPECT_EQ(lines.back().rfind("vorel-cli: edges 4, late by p50 ", 0), 0u) << lines.back();
  EXPECT_FALSE(fs::exists(StatusPath())) << "a run that ended cleanly leaves no status";
}

TEST_F(RunService, AManagerThatDoesNotReadNeverHoldsUpTheKeying) {
  // Nobody reads the notify socket: its queue fills after a few messages.
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<vorel::cli::Command> commands{vorel::cli::RunCommand()};
  const std::vector<std::string> args{"--settings", SettingsPath().string(), "--set", "RepeatCount=1",
                                      "--set", "Texts1=E", "run"};
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(vorel::cli::RunCli(commands, args, out, err), vorel::cli::ExitOk) << err.str();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(ShimChanges().size(), 4u) << "ptt on, key on, key off, ptt off";
  // Said once, not at every tick.
  const std::string warning = "vorel-cli: cannot notify systemd: Resource temporarily unavailable\n";
  const std::size_t first = err.str().find(warning);
  EXPECT_NE(first, std::string::npos) << err.str();
  EXPECT_EQ(err.str().find(warning, first + 1), std::string::npos) << err.str();
}

TEST_F(RunService, EndlessRefusesACountedRun) {
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<vorel::cli::Command> commands{vorel::cli::RunCommand()};
  const std::vector<std::string> args{"--settings", SettingsPath().string(), "--set", "RepeatCount=3", "run",
                                      "--endless"};
  EXPECT_EQ(vorel::cli::RunCli(commands, args, out, err), vorel::cli::ExitUsage);
  EXPECT_EQ(err.str(), "vorel-cli: --endless sends endless repeats: set RepeatCount=0 (it is 3)\n");
  EXPECT_TRUE(vorel::testing::WatchedModemLines().Calls.empty()) << "the port was not even opened";
  EXPECT_TRUE(Received().empty());
}

}  // namespace
