/*
 * Gathers what a run reports and sends it to the service manager, the status file, the
 * transmission log and the edge log. Open comes first, as it attaches the log files and creates
 * the status file object that the later calls use only when it exists. Nearly every delivery then
 * ends in Check, which keeps a failing flag and a loss count per kind, so one broken channel
 * neither silences nor floods the others. LostLines and End turn the counts and the measured edges
 * into the closing words.
 */
#include "service/RunReport.h"

namespace vorel::service {

ReportFiles DefaultReportFiles(std::filesystem::path log, std::filesystem::path edgeLog) {
  return {std::move(log), std::move(edgeLog), StatusFilePath(CurrentRuntimeEnvironment())};
}

RunReport::RunReport(std::ostream& journal, bool levelPrefixes, std::string program)
    : FJournal(journal), FProgram(std::move(program)), FLog(journal, levelPrefixes) {}

bool RunReport::Open(const ReportFiles& files, std::string& problem) {
  problem.clear();
  if (!files.Log.empty()) {
    if (const std::error_code error = FLog.OpenCsv(files.Log)) {
      problem = "cannot write the log " + files.Log.string() + ": " + error.message();
      return false;
    }
  }
  if (!files.EdgeLog.empty()) {
    if (const std::error_code error = FEdges.OpenCsv(files.EdgeLog)) {
      problem = "cannot write the edge log " + files.EdgeLog.string() + ": " + error.message();
      return false;
    }
  }
  // Creating the object writes nothing; the file first appears with Ready, StatusNow or Tick.
  if (files.Status) FStatus = std::make_unique<StatusFile>(*files.Status);
  return true;
}

// Journals a failure only when its kind was not failing already. For the results fail, fail,
// success, fail it prints two warnings but counts three losses.
void RunReport::Check(Kind kind, std::string_view what, std::error_code error) {
  if (!error) {
    FFailing[kind] = false;
    return;
  }
  ++FLost[kind];
  if (FFailing[kind]) return;
  FFailing[kind] = true;
  FJournal << FProgram << ": " << what << ": " << error.message() << std::endl;
}

template <typename Send>
void RunReport::Notify(Send send) {
  // A call may succeed without sending, such as an unchanged status. Passing that to Check would
  // clear the failing flag and make the next real failure print again, so success counts only when
  // the send counter moved.
  const std::uint64_t before = FNotifier.Sends();
  const std::error_code error = send(FNotifier);
  if (!error && FNotifier.Sends() == before) return;
  Check(NotifyKind, "cannot notify systemd", error);
}

void RunReport::Ready(const RunStatus& status) {
  // The status file is written before READY=1, so whoever waits for readiness can already look for
  // it.
  StatusNow(status);
  Notify([](Notifier& n) { return n.Ready(); });
}

void RunReport::StatusLine(std::string_view text) {
  Notify([&text](Notifier& n) { return n.Status(text); });
}

void RunReport::Tick(const RunStatus& status) {
  Notify([](Notifier& n) { return n.Watchdog(); });
  if (FStatus)
    Check(StatusKind, "cannot write " + FStatus->Path().string(),
          FStatus->Update(status, StatusFile::Clock::now()));
}

void RunReport::StatusNow(const RunStatus& status) {
  if (FStatus)
    Check(StatusKind, "cannot write " + FStatus->Path().string(),
          FStatus->Write(status, StatusFile::Clock::now()));
}

void RunReport::Reloading() {
  Notify([](Notifier& n) { return n.Reloading(); });
}

void RunReport::Event(const LogEntry& entry) {
  Check(LogKind, "cannot write the log", FLog.Record(entry));
}

void RunReport::Edge(const service::Edge& edge) {
  Check(EdgeKind, "cannot write the edge log", FEdges.Record(edge));
}

std::string RunReport::LostLines() const {
  const auto lines = [](std::uint64_t n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); };
  const std::uint64_t log = FLost[LogKind];
  const std::uint64_t edges = FLost[EdgeKind];
  if (log == 0 && edges == 0) return {};
  // The noun appears once, with the first count. With no log losses and one edge loss the result
  // is "1 line of the edge log could not be written".
  const std::string what = log != 0 && edges != 0 ? lines(log) + " of the log and " + std::to_string(edges) +
                                                        " of the edge log"
                           : log != 0             ? lines(log) + " of the log"
                                                  : lines(edges) + " of the edge log";
  return what + " could not be written";
}

std::string RunReport::End(bool clean) {
  Notify([](Notifier& n) { return n.Stopping(); });
  // Skipped after a failure, so the last state written remains on disk.
  if (FStatus && clean) Check(StatusKind, "cannot remove " + FStatus->Path().string(), FStatus->Remove());
  return FormatEdgeSummary(FEdges.Summary());
}

}  // namespace vorel::service
