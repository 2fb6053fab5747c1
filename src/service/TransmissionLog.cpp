/*
 * Turns one log entry into two renderings of a line, a journal form for people and a CSV form for
 * programs, and sends both out. Record drives the path: it formats the entry for the journal
 * stream and then for the CSV file, both forms taking the event's name from the same table. Texts
 * pass through RepairUtf8 on either path, but line breaks become spaces only in the journal form.
 * StderrIsJournal stands apart and tells whether priority prefixes make sense on stderr.
 */
#include "service/TransmissionLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "service/Utf8.h"

namespace vorel::service {

namespace {

// The journal's syslog priority for the event, or "" for plain information.
std::string_view LevelPrefix(LogEvent event) {
  switch (event) {
    case LogEvent::Failure:
      return "<3>";
    case LogEvent::ClockStep:
    case LogEvent::SlotSkipped:
      return "<4>";
    case LogEvent::Resume:
    case LogEvent::Reload:
      return "<5>";
    case LogEvent::RunStart:
    case LogEvent::TextStart:
    case LogEvent::TextEnd:
    case LogEvent::Identification:
    case LogEvent::Slot:
    case LogEvent::RunEnd:
      return "";
  }
  // Reached only by a value outside the enumerators, which then logs as plain information.
  return "";
}

// A journal line is one line: a text's line breaks would start entries of their own.
std::string OneLine(std::string_view text) {
  std::string out = RepairUtf8(text);
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

}  // namespace

std::string_view LogEventName(LogEvent event) {
  switch (event) {
    case LogEvent::RunStart:
      return "run start";
    case LogEvent::TextStart:
      return "text start";
    case LogEvent::TextEnd:
      return "text end";
    case LogEvent::Identification:
      return "identification";
    case LogEvent::Failure:
      return "failure";
    case LogEvent::Resume:
      return "resume";
    case LogEvent::ClockStep:
      return "clock step";
    case LogEvent::Reload:
      return "reload";
    case LogEvent::Slot:
      return "slot";
    case LogEvent::SlotSkipped:
      return "slot skipped";
    case LogEvent::RunEnd:
      return "run end";
  }
  return "?";
}

bool StderrIsJournal() {
  // JOURNAL_STREAM is "DEVICE:INODE" of the stream systemd connected; a
  // child whose stderr was redirected inherits the variable but not the stream.
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  struct stat info {};
  if (::fstat(STDERR_FILENO, &info) != 0) return false;
  // Compared as text, so both numbers must be in plain decimal: device 8 and inode 1234 give
  // "8:1234".
  const std::string expected = std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
                               std::to_string(static_cast<unsigned long long>(info.st_ino));
  return expected == stream;
}

TransmissionLog::TransmissionLog(std::ostream& journal, bool levelPrefixes)
    : FJournal(journal), FLevelPrefixes(levelPrefixes) {}

std::error_code TransmissionLog::OpenCsv(const std::filesystem::path& path) {
  return FCsv.Open(path, CsvHeader);
}

std::string TransmissionLog::JournalLine(const LogEntry& entry, bool levelPrefix) {
  std::string line = levelPrefix ? std::string(LevelPrefix(entry.Event)) : std::string();
  line += LogEventName(entry.Event);
  if (!entry.Text.empty()) line += ": \"" + OneLine(entry.Text) + "\"";
  // The separator depends on whether a text came before: text "CQ" with detail "sent" gives `text
  // end: "CQ", sent`, while a detail alone gives `failure: ...`.
  if (!entry.Detail.empty()) line += (entry.Text.empty() ? ": " : ", ") + OneLine(entry.Detail);
  return line;
}

std::string TransmissionLog::CsvLine(const LogEntry& entry) {
  // The event name goes in without CsvField because none of LogEventName's words holds a comma, a
  // quote or a line break.
  return FormatUtcMs(entry.At) + "," + std::string(LogEventName(entry.Event)) + "," +
         CsvField(RepairUtf8(entry.Text)) + "," + CsvField(RepairUtf8(entry.Detail));
}

std::error_code TransmissionLog::Record(const LogEntry& entry) {
  FJournal << JournalLine(entry, FLevelPrefixes) << std::endl;  // flushed: the journal gets it now
  return FCsv.WriteLine(CsvLine(entry));
}

}  // namespace vorel::service
