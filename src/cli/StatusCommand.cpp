// vorel-cli status: what a running transmission is doing, read from the
// status file it rewrites every second, from any shell on the machine.

#include <cstdio>

#include "cli/Command.h"
#include "service/StatusFile.h"
#include "service/Utf8.h"
#include "settings/RegularFile.h"

namespace vorel::cli {

namespace {

namespace fs = std::filesystem;
using service::StatusRecord;

// A status file is a page of JSON; anything larger is not one.
constexpr std::size_t StatusFileMaxBytes = 1024 * 1024;

// The text with every control character written as an escape, so a file
// made to look like a status cannot move the cursor or retitle the terminal.
std::string Shown(std::string_view text) {
  const std::string utf8 = service::RepairUtf8(text);
  std::string shown;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // C1 controls (U+0080 to U+009F) are two bytes in UTF-8: C2 80 to C2 9F.
    const bool c1 = byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    if (byte >= 0x20 && byte != 0x7F && !c1) {
      shown += utf8[i];
      continue;
    }
    char escape[8];
    if (c1)
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(utf8[++i]));
    else
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    shown += escape;
  }
  return shown;
}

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
  out << "  " << name << std::string(name.size() < 14 ? 14 - name.size() : 1, ' ') << Shown(value) << '\n';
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
  if (!s.Timetable.empty()) {
    PrintField(out, "timetable", s.Timetable);
    PrintField(out, "slot", s.Slot.empty() ? "none" : s.Slot + " at " + Instant(s.SlotStart));
    PrintField(out, "next slot", s.NextSlot.empty() ? "none" : s.NextSlot + " at " + Instant(s.NextSlotStart));
  }
  PrintField(out, "clock", s.ClockHealth);
  PrintFailure(out, s);
}

int RunStatusCommand(CommandContext& c) {
  const std::string instance = c.Args.Arguments.empty() ? std::string() : c.Args.Arguments.front();
  if (instance.find('/') != std::string::npos || instance == "." || instance == "..") {
    throw UsageError("bad instance name '" + instance + "'");
  }
  const std::vector<fs::path> candidates =
      service::StatusFileCandidates(service::CurrentRuntimeEnvironment(), instance);

  // A file left by a process that has ended is reported only when no live one is found.
  std::optional<std::pair<fs::path, StatusRecord>> left;
  for (const fs::path& path : candidates) {
    // A FIFO or a device in its place must not hang or flood the command.
    const settings::FileRead read = settings::ReadRegularFile(path, StatusFileMaxBytes, true);
    if (read.State == settings::FileState::Missing) continue;
    if (read.State != settings::FileState::Read) {
      c.Err << "vorel-cli: cannot read the status: "
            << Shown(read.State == settings::FileState::Refused ? read.Reason : path.string() + " is /dev/null")
            << '\n';
      return ExitFailure;
    }
    const std::string text(read.Bytes.begin(), read.Bytes.end());
    std::string error;
    const std::optional<StatusRecord> record = service::ParseStatusJson(text, error);
    if (!record) {
      c.Err << "vorel-cli: cannot read " << Shown(path.string()) << ": " << Shown(error) << '\n';
      return ExitFailure;
    }
    if (!service::ProcessExists(record->Pid)) {
      if (!left) left.emplace(path, *record);
      continue;
    }
    if (c.Args.Has("--json")) {
      // Written again rather than copied: escaped, and in this program's layout.
      c.Out << service::StatusJson(*record);
    } else {
      c.Out << "Vorel runs (pid " << record->Pid << ", " << Shown(path.string()) << " of "
            << service::FormatUtcMs(record->Updated) << ")\n";
      PrintStatus(c.Out, *record);
    }
    return ExitOk;
  }

  if (left) {
    const auto& [path, record] = *left;
    c.Err << "vorel-cli: nothing runs: " << Shown(path.string()) << " was left by pid " << record.Pid
          << ", which has ended (last written " << service::FormatUtcMs(record.Updated) << ")\n";
    if (!c.Args.Has("--json")) PrintFailure(c.Err, record.Status);
    return ExitNotRunning;
  }
  std::string places;
  for (const fs::path& path : candidates) places += (places.empty() ? "" : ", ") + path.string();
  c.Err << "vorel-cli: nothing runs (no status file: " << Shown(places) << ")\n";
  return ExitNotRunning;
}

}  // namespace

Command StatusCommand() {
  return {
      .Name = "status",
      .Summary =
          "what the running transmission does (state, text, lines, next start, clock, last\n"
          "      failure; a timetable's slot and the next), from its status file; NAME: the beacon\n"
          "      vorel-beacon@NAME.service; exit status 3 when nothing runs",
      .Options = {{"--json", "", "print the status as JSON (\"schema\": 1; null for what is not there)"}},
      .ArgumentsUsage = "[NAME]",
      .MaxArguments = 1,
      .Run = RunStatusCommand,
  };
}

}  // namespace vorel::cli
