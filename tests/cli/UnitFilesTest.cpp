// The beacon's systemd units: accepted by systemd itself, and saying what a
// beacon left alone needs.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using vorel::testing_support::ReadFile;

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// "\nLINE\n", or "\nLINE" for a line's start, built by appending: g++ 12 at -O3
// takes "\n" + string for an overlapping copy (-Wrestrict).
std::string LineOf(const std::string& text, bool whole = true) {
  std::string line(1, '\n');
  line += text;
  if (whole) line += '\n';
  return line;
}

bool HaveSystemdAnalyze() {
  return std::system("command -v systemd-analyze >/dev/null 2>&1") == 0;
}

struct Verified {
  int Status = -1;
  std::string Output;  // stdout and stderr: warnings come with status 0
};

Verified RunShell(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  Verified v;
  if (pipe == nullptr) return v;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) v.Output.append(buffer, n);
  const int status = pclose(pipe);
  v.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return v;
}

// The manual page the units name is the package's, checked there (tests/package).
Verified Verify(const fs::path& unit) { return RunShell("systemd-analyze verify --man=no '" + unit.string() + "'"); }

// Each unit with the name systemd would load it by (a template as one instance).
struct Unit {
  const char* Template;
  const char* LoadedAs;
};
constexpr Unit Units[] = {
    {"vorel-beacon.service", "vorel-beacon.service"},
    {"vorel-beacon@.service", "vorel-beacon@lf1.service"},
};

// The units with ExecStart at the built vorel-cli, as systemd-analyze checks that the program exists.
class UnitFiles : public testing::Test {
 protected:
  fs::path Configured(const Unit& unit, const std::string& change = {}, const std::string& to = {}) {
    std::string text =
        Replaced(ReadFile(fs::path(VOREL_UNIT_TEMPLATES) / (std::string(unit.Template) + ".in")),
                 "@VOREL_CLI@", VOREL_CLI_PATH);
    if (!change.empty()) text = Replaced(text, change, to);
    const fs::path path = FDir / unit.LoadedAs;
    std::ofstream(path) << text;
    return path;
  }
  vorel::testing_support::TempDir FDir;
};

TEST_F(UnitFiles, SystemdAnalyzeVerifiesThemWithoutAWarning) {
  if (!HaveSystemdAnalyze())
    GTEST_SKIP() << "systemd-analyze is not installed: the unit files are not verified";
  for (const Unit& unit : Units) {
    const Verified v = Verify(Configured(unit));
    EXPECT_EQ(v.Status, 0) << unit.Template << ":\n" << v.Output;
    EXPECT_EQ(v.Output, "") << unit.Template;
  }
  // The check sees faults: a bad value, an unknown key, a missing program.
  const std::pair<std::string, std::string> faults[] = {
      {"WatchdogSec=10s", "WatchdogSec=ten"},
      {"NoNewPrivileges=yes", "NoNewPrivilege=yes"},
      {VOREL_CLI_PATH, "/nonexistent/vorel-cli"},
  };
  for (const auto& [change, to] : faults) {
    const Verified v = Verify(Configured(Units[0], change, to));
    EXPECT_NE(v.Output, "") << to;
  }
}

// systemd's own measure of what the service could reach, 0 to 10: at most 2.5.
TEST_F(UnitFiles, SystemdAnalyzeRatesTheirExposureAtMost2Point5) {
  if (!HaveSystemdAnalyze())
    GTEST_SKIP() << "systemd-analyze is not installed: the exposure is not measured";
  for (const Unit& unit : Units) {
    const std::string command = "systemd-analyze security --offline=yes --threshold=";
    const Verified v = RunShell(command + "25 '" + Configured(unit).string() + "'");
    EXPECT_EQ(v.Status, 0) << unit.Template << ":\n" << v.Output;
    EXPECT_NE(v.Output.find("Overall exposure level"), std::string::npos) << v.Output;
    // The measure sees a weaker unit.
    const Verified weaker = RunShell(command + "25 '" + Configured(unit, "SystemCallFilter=@system-service\n", "").string() + "'");
    EXPECT_NE(weaker.Status, 0) << unit.Template << ":\n" << weaker.Output;
  }
}

// The units as an install writes them, for the prefix it installs under (a
// package's /usr, `make install`'s /usr/local, a user's own folder).
struct Installed {
  fs::path Root;  // DESTDIR
  Verified Log;
};

Installed InstallUnits(const fs::path& destdir, const std::string& prefix) {
  const std::string command = "DESTDIR='" + destdir.string() + "' '" VOREL_CMAKE_COMMAND "' -DCMAKE_INSTALL_PREFIX='" +
                              prefix + "' -DVOREL_UNIT_TEMPLATES='" VOREL_UNIT_TEMPLATES "' -DVOREL_UNIT_STAGING='" +
                              (destdir / "staging").string() +
                              "' -DVOREL_CLI_BINDIR=bin -DVOREL_INSTALL_UNITDIR= "
                              "-DVOREL_SYSTEMD_SYSTEM_UNIT_DIR=/lib/systemd/system -P '" VOREL_INSTALL_UNITS "'";
  return {destdir, RunShell(command)};
}

TEST_F(UnitFiles, AnInstallFillsInItsOwnProgramOrLeavesThemOut) {
  struct Case {
    std::string Prefix;
    std::string UnitDir;  // empty: left out
  };
  const Case cases[] = {
      {"/usr", "/lib/systemd/system"},
      {"/usr/local", "/usr/local/lib/systemd/system"},
      {"/home/op/.local", ""},
      {"/opt/vorel", ""},
  };
  for (const Case& c : cases) {
    const fs::path destdir = FDir / ("root" + std::to_string(&c - cases));
    fs::create_directories(destdir);
    const Installed installed = InstallUnits(destdir, c.Prefix);
    ASSERT_EQ(installed.Log.Status, 0) << c.Prefix << ":\n" << installed.Log.Output;
    std::vector<fs::path> units;
    for (const auto& entry : fs::recursive_directory_iterator(destdir)) {
      if (entry.path().extension() == ".service" && entry.path().parent_path() != destdir / "staging")
        units.push_back(entry.path());
    }
    if (c.UnitDir.empty()) {
      EXPECT_TRUE(units.empty()) << c.Prefix << ": " << units.front();
      EXPECT_NE(installed.Log.Output.find("Left out: the beacon's systemd units"), std::string::npos)
          << installed.Log.Output;
      continue;
    }
    ASSERT_EQ(units.size(), std::size(Units)) << c.Prefix;
    for (const Unit& unit : Units) {
      const std::string text = ReadFile(destdir / c.UnitDir.substr(1) / unit.Template);
      EXPECT_NE(text.find(LineOf("ExecStart=" + c.Prefix + "/bin/vorel-cli --settings ", false)), std::string::npos)
          << c.Prefix << ":\n" << text;
      EXPECT_EQ(text.find("@VOREL"), std::string::npos) << "every placeholder is filled";
    }
  }
}

TEST_F(UnitFiles, TheyRunTheEndlessBeaconUnderSystemdsWatchAndWithoutPrivileges) {
  const char* wanted[] = {
      "Type=notify",
      "Documentation=man:vorel-cli(1)",
      "After=time-sync.target",
      "Wants=time-sync.target",
      "Restart=on-failure",
      "RestartPreventExitStatus=2",
      "WatchdogSec=10s",
      "DynamicUser=yes",
      "SupplementaryGroups=dialout",
      "NoNewPrivileges=yes",
      "ProtectSystem=strict",
      "PrivateTmp=yes",
      // The serial port's lock file is the desktop program's too.
      "ReadWritePaths=/run/lock",
      "LimitRTPRIO=10",
      "ExecReload=/bin/kill -HUP $MAINPID",
      "RuntimeDirectoryPreserve=restart",
      "CapabilityBoundingSet=",
  };
  // What would stop the beacon: no SCHED_FIFO, no clock state, no port, no dialout group.
  const char* unwanted[] = {
      "RestrictRealtime=yes", "ProtectClock=yes", "PrivateDevices=yes", "PrivateUsers=yes", "DeviceAllow=",
  };
  // The settings in the state folder, the log in the logs folder, the status file in the runtime folder.
  struct Folders {
    const char* Arguments;
    std::vector<std::string> Lines;
  };
  const Folders folders[] = {
      {"--settings %S/vorel/VOREL.SET run --endless --log %L/vorel/transmissions.csv",
       {"StateDirectory=vorel", "LogsDirectory=vorel", "RuntimeDirectory=vorel"}},
      {"--settings %S/vorel-%i/VOREL.SET run --endless --log %L/vorel-%i/transmissions.csv",
       {"StateDirectory=vorel-%i", "LogsDirectory=vorel-%i", "RuntimeDirectory=vorel-%i"}},
  };
  const Installed installed = InstallUnits(FDir / "root", "/usr");
  ASSERT_EQ(installed.Log.Status, 0) << installed.Log.Output;
  for (std::size_t i = 0; i < std::size(Units); ++i) {
    const std::string text = ReadFile(FDir / "root" / "lib/systemd/system" / Units[i].Template);
    ASSERT_FALSE(text.empty()) << Units[i].Template;
    for (const char* line : wanted) {
      EXPECT_NE(text.find(LineOf(line)), std::string::npos) << Units[i].Template << ": " << line;
    }
    for (const char* line : unwanted) {
      EXPECT_EQ(text.find(LineOf(line, false)), std::string::npos) << Units[i].Template << ": " << line;
    }
    // ntp_adjtime's read, allowed after the deny list that would take it away.
    const std::size_t denied = text.find(LineOf("SystemCallFilter=~@privileged"));
    const std::size_t allowed = text.find(LineOf("SystemCallFilter=clock_adjtime adjtimex"));
    EXPECT_NE(denied, std::string::npos) << Units[i].Template;
    EXPECT_NE(allowed, std::string::npos) << Units[i].Template;
    EXPECT_GT(allowed, denied) << Units[i].Template;
    EXPECT_NE(text.find(LineOf("ExecStart=/usr/bin/vorel-cli " + std::string(folders[i].Arguments))),
              std::string::npos)
        << text;
    for (const std::string& line : folders[i].Lines) {
      EXPECT_NE(text.find(LineOf(line)), std::string::npos) << Units[i].Template << ": " << line;
    }
  }
}

}  // namespace
