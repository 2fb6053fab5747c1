// vorel-cli status: what a running transmission is doing, read from the
// status file it rewrites every second, from any shell on the machine.

#include <cstdio>
#include <fstream>
#include <iterator>

#include "cli/Command.h"
#include "service/StatusFile.h"

namespace vorel::cli {

namespace {

namespace fs = std::filesystem;
using service::StatusRecord;

// Cuts off the milliseconds and lets the hours grow without wrapping into days: 3725900 ms is 3725
// s and gives "1:02:05".
std::string TimeLeft(std::int64_t ms) {
  const std::int64_t seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string Instant(const std::optional<service::UtcMs>& instant) {
  return instant ? service::FormatUtcMs(*instant) : "none";
}

void PrintField(std::ostream& out, std::string_view name, std::string_view value) {
  // Values line up in one column: "ptt" gets 11 spaces to fill 14 places, while a name of 14
  // characters or more still gets one space.
  out << "  " << name << std::string(name.size() < 14 ? 14 - name.size() : 1, ' ') << value << '\n';
}

// Shared by the report on a live process, on Out, and the report on an ended one, on Err.
void PrintFailure(std::ostream& out, const service::RunStatus& s) {
  if (s.LastFailure.empty())
    PrintField(out, "last failure", "none");
  else
    PrintField(out, "last failure", s.LastFailure + " (" + Instant(s.LastFailureAt) + ")");
}

void PrintStatus(std::ostream& out, const StatusRecord& r) {
  const service::RunStatus& s = r.Status;
  PrintField(out, "state", s.State);
  PrintField(out, "status", s.StatusLine);
  PrintField(out, "text", s.Text);
  PrintField(out, "character", s.Character);
  PrintField(out, "key", s.KeyOn ? "on" : "off");
  PrintField(out, "ptt", s.PttOn ? "on" : "off");
  PrintField(out, "next start", Instant(s.NextStart));
  PrintField(out, "time left", s.TimeLeftMs ? TimeLeft(*s.TimeLeftMs) : "unknown");
  PrintField(out, "clock", s.ClockHealth);
  PrintFailure(out, s);
}

int RunStatusCommand(CommandContext& c) {
  const std::string instance = c.Args.Arguments.empty() ? std::string() : c.Args.Arguments.front();
  // The name goes into the search for status file paths, so one that could lead to another folder
  // is refused.
  if (instance.find('/') != std::string::npos || instance == "." || instance == "..") {
    throw UsageError("bad instance name '" + instance + "'");
  }
  const std::vector<fs::path> candidates =
      service::StatusFileCandidates(service::CurrentRuntimeEnvironment(), instance);

  // A file left by a process that has ended is reported only when no live one is found.
  std::optional<std::pair<fs::path, StatusRecord>> left;
  // Candidates are tried in order and the first with a living process wins. A file that cannot be
  // opened is passed over, but one that opens and does not parse ends the command with a failure
  // instead of trying the next.
  for (const fs::path& path : candidates) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    // The whole text is kept beside the parsed record because --json prints it unchanged.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    const std::optional<StatusRecord> record = service::ParseStatusJson(text, error);
    if (!record) {
      c.Err << "vorel-cli: cannot read " << path.string() << ": " << error << '\n';
      return ExitFailure;
    }
    if (!service::ProcessExists(record->Pid)) {
      // Only the first leftover is kept, so the order of the candidates also decides which ended
      // process is reported.
      if (!left) left.emplace(path, *record);
      continue;
    }
    if (c.Args.Has("--json")) {
      c.Out << text;
    } else {
      c.Out << "Vorel runs (pid " << record->Pid << ", " << path.string() << " of "
            << service::FormatUtcMs(record->Updated) << ")\n";
      PrintStatus(c.Out, *record);
    }
    return ExitOk;
  }

  if (left) {
    const auto& [path, record] = *left;
    c.Err << "vorel-cli: nothing runs: " << path.string() << " was left by pid " << record.Pid
          << ", which has ended (last written " << service::FormatUtcMs(record.Updated) << ")\n";
    // With --json the failure details are left out and Out stays empty; the message above and the
    // exit status tell the caller that nothing runs.
    if (!c.Args.Has("--json")) PrintFailure(c.Err, record.Status);
    return ExitNotRunning;
  }
  std::string places;
  // Getting here means that no candidate could be opened, since an opened file either returned
  // above or was kept in left, so the message lists every place tried.
  for (const fs::path& path : candidates) places += (places.empty() ? "" : ", ") + path.string();
  c.Err << "vorel-cli: nothing runs (no status file: " << places << ")\n";
  return ExitNotRunning;
}

}  // namespace

Command StatusCommand() {
  return {
      .Name = "status",
      .Summary =
          "what the running transmission does (state, text, lines, next start, clock, last\n"
          "      failure), from its status file; NAME: the beacon vorel-beacon@NAME.service;\n"
          "      exit status 3 when nothing runs",
      .Options = {{"--json", "", "print the status file as it is"}},
      .ArgumentsUsage = "[NAME]",
      .MaxArguments = 1,
      .Run = RunStatusCommand,
  };
}

}  // namespace vorel::cli
