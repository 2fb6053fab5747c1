#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "service/AppendFile.h"
#include "service/UtcTime.h"

namespace vorel::service {

// The events that matter to a station looking back on a beacon's weeks.
enum class LogEvent : std::uint8_t {
  RunStart,        // the port is open; detail: port and settings folder
  TextStart,       // text: the text; detail: its settings (mode, dot length, ...)
  TextEnd,         // text: the text; detail: sent or cancelled
  Identification,  // text: the identification sent; detail: start or stop, speed
  Failure,         // detail: what failed, as the status line says it
  Resume,          // detail: what came back and where sending goes on
  ClockStep,       // detail: by how much the time of day stepped
  Reload,          // detail: which settings were taken at this repeat
  Slot,            // detail: the timetable's slot set up and the one after it
  SlotSkipped,     // detail: the slot let pass and why
  RunEnd,          // detail: why the run ended
};

// "run start", "text start", ...: the name in both logs.
std::string_view LogEventName(LogEvent event);

struct LogEntry {
  UtcMs At{};
  LogEvent Event = LogEvent::RunStart;
  std::string Text{};    // UTF-8; "" when the event has none
  std::string Detail{};  // UTF-8
};

// True when stderr is connected to the journal (JOURNAL_STREAM names it).
bool StderrIsJournal();

// One line per event: plain text to the journal stream (stderr; the journal
// adds the time), and, once OpenCsv was called, a CSV line to the log file:
//   time,event,text,detail
//   2026-12-23T17:21:44.123Z,text start,CQ DE X,"QRSS 3, dot 3 s"
// The file is appended to and written line by line, so `tail -f` and a
// crash both see every line that was logged.
class TransmissionLog {
 public:
  // levelPrefixes: lines carry the journal's "<3>" / "<4>" / "<5>" priority
  // prefix (failures, clock steps, resumes), which the journal reads and
  // removes; only for a stream that really is the journal (StderrIsJournal).
  TransmissionLog(std::ostream& journal, bool levelPrefixes);

  [[nodiscard]] std::error_code OpenCsv(const std::filesystem::path& path);
  // Both lines; a failure of the file is returned (the journal line went out).
  [[nodiscard]] std::error_code Record(const LogEntry& entry);

  // The two forms of one entry, without the newline.
  static std::string JournalLine(const LogEntry& entry, bool levelPrefix);
  static std::string CsvLine(const LogEntry& entry);
  static constexpr std::string_view CsvHeader = "time,event,text,detail";

 private:
  std::ostream& FJournal;
  bool FLevelPrefixes;
  AppendFile FCsv;
};

}  // namespace vorel::service
