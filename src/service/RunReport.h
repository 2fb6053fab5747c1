#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "service/EdgeLog.h"
#include "service/Notifier.h"
#include "service/RunStatus.h"
#include "service/StatusFile.h"
#include "service/TransmissionLog.h"

namespace vorel::service {

// Where a run's reports go.
struct ReportFiles {
  std::filesystem::path Log;      // --log FILE: the transmission log as CSV; empty: journal only
  std::filesystem::path EdgeLog;  // --edge-log FILE; empty: edges are only counted for the summary
  // The status file; nothing: none is written (no runtime folder). See StatusFilePath.
  std::optional<std::filesystem::path> Status;
};
// The files of a run of vorel-cli with those options, the status file where this process keeps it.
ReportFiles DefaultReportFiles(std::filesystem::path log, std::filesystem::path edgeLog);

// Everything a transmission tells the world besides the lines: systemd
// (READY, STATUS, WATCHDOG, STOPPING), the status file, the transmission
// log and the edge log, from one place. A report that cannot be delivered
// never stops the beacon: the first failure of each kind goes to the journal
// once, and again only after that kind has worked in between.
class RunReport {
 public:
  // journal: the stream of the plain log lines and of these warnings (stderr);
  // levelPrefixes as for TransmissionLog (StderrIsJournal()); program starts
  // each warning ("vorel-cli").
  RunReport(std::ostream& journal, bool levelPrefixes, std::string program);
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;

  // Opens the log files before anything is keyed. False, with the file and
  // the reason in problem, when a log that was asked for cannot be written:
  // a run should not go on without the record it was asked to keep.
  [[nodiscard]] bool Open(const ReportFiles& files, std::string& problem);

  // The port is open and the lines are off: READY=1 and the first status file.
  void Ready(const RunStatus& status);
  // The status line changed: STATUS= for systemctl status.
  void StatusLine(std::string_view text);
  // Every tick: the watchdog ping and the status file (written once a second).
  void Tick(const RunStatus& status);
  // A state worth showing at once (a failure, the end of a text): the status file now.
  void StatusNow(const RunStatus& status);
  // SIGHUP taken: RELOADING=1 now, Ready again once the new settings apply.
  void Reloading();
  // One event for the journal and the log file.
  void Event(const LogEntry& entry);
  // One line change, measured.
  void Edge(const service::Edge& edge);

  // The run ends: STOPPING=1; at a clean end the status file goes, else it
  // stays with its last state (and pid) for `status` to tell. Returns the
  // edge summary for the last line of the run.
  [[nodiscard]] std::string End(bool clean);

  [[nodiscard]] EdgeSummary Edges() const { return FEdges.Summary(); }
  // The lines the two log files did not get, as the run's last word:
  // "3 lines of the log and 1 of the edge log could not be written"; empty
  // when every line was written. A run that lost any did not keep the
  // record it was asked to keep, so it does not end as a success.
  [[nodiscard]] std::string LostLines() const;
  const Notifier& Notify() const { return FNotifier; }

 private:
  enum Kind : std::uint8_t { NotifyKind, StatusKind, LogKind, EdgeKind, KindCount };
  void Check(Kind kind, std::string_view what, std::error_code error);
  // One notification; a call that sent nothing says nothing about the socket.
  template <typename Send> void Notify(Send send);

  std::ostream& FJournal;
  std::string FProgram;
  Notifier FNotifier;
  TransmissionLog FLog;
  EdgeLog FEdges;
  std::unique_ptr<StatusFile> FStatus;
  bool FFailing[KindCount] = {};
  std::uint64_t FLost[KindCount] = {};  // lines not written, of the two logs
};

}  // namespace vorel::service
