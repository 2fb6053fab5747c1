#pragma once

// Debian wsjtx's own programs as the reference: run in a folder of the test's
// (fst4sim and the decoders write their files into the current folder),
// their output read back.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorel::testing_support {

struct ToolRun {
  int Status = -1;  // the exit status, -1 when it did not end by itself within its time
  std::string Out;  // standard output and error
};

// The program ends with SIGALRM after timeoutSeconds, so a hung decoder fails its test.
inline ToolRun RunTool(const std::vector<std::string>& args, const std::filesystem::path& folder,
                       unsigned timeoutSeconds) {
  const std::filesystem::path out = folder / ".tool-output";
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || chdir(folder.c_str()) != 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(127);
    alarm(timeoutSeconds);  // kept across exec
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
  if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  std::ifstream in(out);
  std::ostringstream text;
  text << in.rdbuf();
  run.Out = text.str();
  return run;
}

// The digits 0..3 after the line "Channel symbols:" up to the next blank
// line, as wsprcode (spaced) and fst4sim (in runs of ten) print them.
inline std::vector<int> ChannelSymbols(const std::string& output) {
  std::vector<int> symbols;
  const auto at = output.find("Channel symbols:");
  if (at == std::string::npos) return symbols;
  std::istringstream in(output.substr(at + 16));
  std::string line;
  std::getline(in, line);  // the rest of the heading's line
  while (std::getline(in, line) && line.find_first_not_of(" \t\r") != std::string::npos)
    for (const char c : line)
      if (c >= '0' && c <= '9') symbols.push_back(c - '0');
  return symbols;
}

struct Decode {
  double SnrDb = 0;
  double DtSeconds = 0;
  double Hz = 0;
};

// The decoders print one line per decode: wsprd "time snr dt MHz drift
// message", jt9 "time snr dt Hz marker message". The line that ends with the
// message, if any.
inline std::optional<Decode> FindDecode(const std::string& output, const std::string& message, bool wspr) {
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find(message);
    if (at == std::string::npos || line.find_first_not_of(' ', at + message.size()) != std::string::npos) continue;
    std::istringstream fields(line.substr(0, at));
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (f.size() < 4) continue;
    return Decode{std::stod(f[1]), std::stod(f[2]), wspr ? std::stod(f[3]) * 1e6 : std::stod(f[3])};
  }
  return std::nullopt;
}

}  // namespace vorel::testing_support
