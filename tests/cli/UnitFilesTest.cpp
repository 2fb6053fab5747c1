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

bool HaveSystemdAnalyze() {
  return std::system("command -v systemd-analyze >/dev/null 2>&1") == 0;
}

struct Verified {
  int Status = -1;
  std::string Output;  // stdout and stderr: warnings come with status 0
};

Verified Verify(const fs::path& unit) {
  const std::string command = "systemd-analyze verify '" + unit.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  Verified v;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) v.Output.append(buffer, n);
  const int status = pclose(pipe);
  v.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return v;
}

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

TEST_F(UnitFiles, TheyRunTheEndlessBeaconUnderSystemdsWatchAndWithoutPrivileges) {
  const char* wanted[] = {
      "Type=notify",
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
      "LimitRTPRIO=10",
      "ExecReload=/bin/kill -HUP $MAINPID",
      "RuntimeDirectoryPreserve=restart",
      "CapabilityBoundingSet=",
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
  for (std::size_t i = 0; i < std::size(Units); ++i) {
    // The copy that `make install` puts in place, with the installed program.
    const std::string text = ReadFile(fs::path(VOREL_CONFIGURED_UNITS) / Units[i].Template);
    ASSERT_FALSE(text.empty()) << Units[i].Template;
    for (const char* line : wanted) {
      std::string whole("\n");
      whole += line;
      whole += '\n';
      EXPECT_NE(text.find(whole), std::string::npos)
          << Units[i].Template << ": " << line;
    }
    EXPECT_NE(text.find("ExecStart=" + std::string(VOREL_INSTALLED_CLI) + " " + folders[i].Arguments + "\n"),
              std::string::npos)
        << text;
    for (const std::string& line : folders[i].Lines) {
      EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << Units[i].Template << ": " << line;
    }
    EXPECT_EQ(text.find("@VOREL"), std::string::npos) << "every placeholder is filled";
  }
}

}  // namespace
