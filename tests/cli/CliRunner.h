#pragma once

// The built vorel-cli as a user runs it: a child process in a folder of the
// test's own, with a home, a config folder and a runtime folder of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "support/ReadFile.h"
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace vorel::testing_support {

namespace fs = std::filesystem;

struct Result {
  int Status = -1;
  std::string Out;
  std::string Err;
};


// An environment variable for one run: a value, or nothing to unset it.
struct EnvVar {
  std::string Name;
  std::optional<std::string> Value;
};

class VorelCli : public testing::Test {
 protected:
  VorelCli() { fs::create_directories(SettingsFolder()); }

  // A program that hangs (on a FIFO, say) is ended by SIGALRM after this
  // long and reports Status -1, so the test fails instead of CI hanging.
  static constexpr unsigned TimeoutSeconds = 20;

  // Runs vorel-cli with args in folder (the test's folder unless given), with
  // no shell in between. Every run gets a home, a config folder and a runtime
  // folder of the test's own, so nothing reads or writes the user's; env
  // changes those for one run.
  Result Cli(const std::vector<std::string>& args, const std::vector<EnvVar>& env = {},
             const fs::path& folder = {}) {
    const fs::path out = FDir / ".out";
    const fs::path err = FDir / ".err";
    const fs::path cwd = folder.empty() ? FDir.Path() : folder;
    const pid_t pid = fork();
    if (pid == 0) {
      std::vector<char*> argv{const_cast<char*>(VOREL_CLI_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      setenv("HOME", (FDir / "home").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (FDir / "config").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (FDir / "run").c_str(), 1);
      unsetenv("RUNTIME_DIRECTORY");
      unsetenv("NOTIFY_SOCKET");
      for (const EnvVar& e : env) {
        if (e.Value)
          setenv(e.Name.c_str(), e.Value->c_str(), 1);
        else
          unsetenv(e.Name.c_str());
      }
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (chdir(cwd.c_str()) != 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(127);
      alarm(TimeoutSeconds);  // kept across exec
      execv(VOREL_CLI_PATH, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  // With no VOREL.SET in the test's folder the settings live in the XDG config folder.
  fs::path SettingsFolder() const { return FDir / "config" / "vorel"; }
  fs::path SettingsFile() const { return SettingsFolder() / "VOREL.SET"; }

  vorel::testing_support::TempDir FDir;
};

}  // namespace vorel::testing_support
