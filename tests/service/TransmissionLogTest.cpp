// The transmission log: plain lines for the journal, CSV lines with UTC
// times in a file that only grows.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "service/TransmissionLog.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace vorel::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

using testing_support::ReadFile;

// RFC 4180 records, as a spreadsheet reads them: quoted fields may hold commas, quotes and line breaks.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  // Begins with one row holding one empty field, so there is always a current field to append to,
  // even before the first character.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Fetched anew for each character, because adding a field or a row can move the strings in
    // memory.
    std::string& field = rows.back().back();
    if (quoted) {
      // The doubled quote has to be tested before the single one. Otherwise the first quote of a
      // pair would end the field, and "say ""hi""" would come apart.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      // The argument is a size: the new row starts with one empty field, as the first row did.
      rows.emplace_back(1);
    } else {
      field += c;
    }
  }
  // The line break after the last record has already opened another row. It is dropped if still
  // empty, so a file of six lines gives six rows.
  if (rows.back().size() == 1 && rows.back().front().empty()) rows.pop_back();
  return rows;
}

const UtcMs At = sys_days(year(2026) / December / 23) + 17h + 21min + 44s + 123ms;

TEST(TransmissionLog, CsvFieldsAreQuotedWhenTheyMustBe) {
  // A comma, a quote, either line break character or a space at the edge calls for quotes. Spaces
  // inside do not, and an empty field stays empty.
  const std::pair<const char*, const char*> cases[] = {
      {"CQ DE G3XYZ", "CQ DE G3XYZ"},
      {"QRSS 3, dot 3 s", "\"QRSS 3, dot 3 s\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" padded ", "\" padded \""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(in), out) << in;
}

TEST(TransmissionLog, EveryEventHasItsNameAndItsJournalPriority) {
  struct Case {
    LogEvent Event;
    const char* Name;
    const char* Prefix;
  };
  // The prefixes are the syslog levels that journald reads from the start of a line: 3 error, 4
  // warning, 5 notice. Events without a prefix are left at the journal's default level.
  const Case cases[] = {
      {LogEvent::RunStart, "run start", ""},      {LogEvent::TextStart, "text start", ""},
      {LogEvent::TextEnd, "text end", ""},        {LogEvent::Identification, "identification", ""},
      {LogEvent::Failure, "failure", "<3>"},      {LogEvent::Resume, "resume", "<5>"},
      {LogEvent::ClockStep, "clock step", "<4>"}, {LogEvent::Reload, "reload", "<5>"},
      {LogEvent::RunEnd, "run end", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogEventName(c.Event), c.Name);
    const LogEntry entry{At, c.Event, "", "detail"};
    EXPECT_EQ(TransmissionLog::JournalLine(entry, true), std::string(c.Prefix) + c.Name + ": detail");
    // Without a journal behind the stream the prefix would only be noise, so false leaves it out.
    // The empty text shows as an empty column in the CSV line but leaves no trace in the journal
    // line.
    EXPECT_EQ(TransmissionLog::JournalLine(entry, false), std::string(c.Name) + ": detail");
    EXPECT_EQ(TransmissionLog::CsvLine(entry),
              "2026-12-23T17:21:44.123Z," + std::string(c.Name) + ",,detail");
  }
}

TEST(TransmissionLog, LinesForTheJournalAndTheFile) {
  // The journal line puts the text in quotes and leaves the quotes inside it alone, as it is meant
  // for people. The CSV line doubles them so that a program can recover the text.
  const LogEntry start{At, LogEvent::TextStart, "CQ, DE \"X\"", "QRSS 3, dot 3 s"};
  EXPECT_EQ(TransmissionLog::JournalLine(start, false), "text start: \"CQ, DE \"X\"\", QRSS 3, dot 3 s");
  EXPECT_EQ(TransmissionLog::CsvLine(start),
            "2026-12-23T17:21:44.123Z,text start,\"CQ, DE \"\"X\"\"\",\"QRSS 3, dot 3 s\"");
  // A journal entry is one line; Latin-1 bytes that slipped through become U+FFFD in both.
  const LogEntry odd{At, LogEvent::Failure, "", "first\nsecond \xE9"};
  EXPECT_EQ(TransmissionLog::JournalLine(odd, true), "<3>failure: first second \xEF\xBF\xBD");
  // The line break is kept here, inside quotes, whereas the journal line has a space in its place.
  EXPECT_EQ(TransmissionLog::CsvLine(odd),
            "2026-12-23T17:21:44.123Z,failure,,\"first\nsecond \xEF\xBF\xBD\"");
  // Without text and detail the colon goes too.
  EXPECT_EQ(TransmissionLog::JournalLine({At, LogEvent::RunEnd, "", ""}, false), "run end");
}

TEST(TransmissionLog, TheFileIsAppendedToWithOneHeader) {
  testing_support::TempDir dir;
  const fs::path path = dir / "beacon.csv";
  const std::vector<LogEntry> first = {
      {At, LogEvent::RunStart, "", "COM1 /dev/ttyUSB0"},
      {At + 2ms, LogEvent::TextStart, "CQ, DE G3XYZ", "QRSS 3, dot 3 s"},
      {At + 1h, LogEvent::TextEnd, "CQ, DE G3XYZ", "sent"},
  };
  const std::vector<LogEntry> second = {
      {At + 2h, LogEvent::RunStart, "", "COM1 /dev/ttyUSB0"},
      {At + 2h + 5s, LogEvent::Failure, "", "COM1 /dev/ttyUSB0: \"removed\",\nlines off"},
  };
  std::ostringstream journal;
  // Two log objects in turn on one path act as two runs of the program. The second must find the
  // file already begun and add neither a second header nor overwrite the first run.
  for (const auto* run : {&first, &second}) {
    TransmissionLog log(journal, false);
    ASSERT_FALSE(log.OpenCsv(path));
    for (const LogEntry& e : *run) {
      const std::size_t before = ReadFile(path).size();
      ASSERT_FALSE(log.Record(e));
      // Written through at once: a reader sees the line before the next event.
      EXPECT_EQ(ReadFile(path).size(), before + TransmissionLog::CsvLine(e).size() + 1);
    }
  }
  const auto rows = ParseCsv(ReadFile(path));
  // One header, three events from the first run and two from the second. A header for each run
  // would make seven, and the line break inside the last detail must not count as a row.
  ASSERT_EQ(rows.size(), 6u) << ReadFile(path);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "event", "text", "detail"}));
  std::vector<LogEntry> all = first;
  all.insert(all.end(), second.begin(), second.end());
  // The parsed fields must equal the entries themselves, so commas, quotes and line breaks come
  // through the file without loss.
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(rows[i + 1],
              (std::vector<std::string>{FormatUtcMs(all[i].At), std::string(LogEventName(all[i].Event)),
                                        all[i].Text, all[i].Detail}));
  }
  EXPECT_EQ(rows[2][0], "2026-12-23T17:21:44.125Z");
  EXPECT_EQ(journal.str(),
            "run start: COM1 /dev/ttyUSB0\n"
            "text start: \"CQ, DE G3XYZ\", QRSS 3, dot 3 s\n"
            "text end: \"CQ, DE G3XYZ\", sent\n"
            "run start: COM1 /dev/ttyUSB0\n"
            "failure: COM1 /dev/ttyUSB0: \"removed\", lines off\n");
}

TEST(TransmissionLog, AFileThatCannotBeOpenedSaysWhyAndTheJournalGoesOn) {
  testing_support::TempDir dir;
  std::ostringstream journal;
  TransmissionLog log(journal, false);
  // The missing folder is not created for the log. The error comes back to the caller, and the log
  // object stays usable: Record then succeeds with the journal as its only output.
  EXPECT_EQ(log.OpenCsv(dir / "missing" / "beacon.csv"), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(log.Record({At, LogEvent::RunEnd, "", "cancelled"}));
  EXPECT_EQ(journal.str(), "run end: cancelled\n");
}

TEST(TransmissionLog, TheJournalIsRecognisedByItsStream) {
  struct stat info {};
  ASSERT_EQ(fstat(STDERR_FILENO, &info), 0);
  // systemd sets JOURNAL_STREAM to the device and inode of the stream it connected, so this is the
  // value stderr would have if it were the journal. The cases keep a pointer into this string.
  const std::string mine = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  // "1:2" is the case of a variable inherited from a service while stderr leads elsewhere: being
  // set is not enough, it has to match.
  const std::pair<const char*, bool> cases[] = {{nullptr, false}, {"1:2", false}, {mine.c_str(), true}};
  for (const auto& [value, journal] : cases) {
    if (value != nullptr)
      setenv("JOURNAL_STREAM", value, 1);
    else
      unsetenv("JOURNAL_STREAM");
    EXPECT_EQ(StderrIsJournal(), journal) << (value != nullptr ? value : "unset");
  }
  // The last case leaves the variable set, and later tests in this process would take stderr for
  // the journal.
  unsetenv("JOURNAL_STREAM");
}

}  // namespace
}  // namespace vorel::service
