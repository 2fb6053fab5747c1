// One run's reports together: what systemd, the status file and the two
// logs receive while a transmission goes through its steps.

#include <gtest/gtest.h>

#include "support/ReadFile.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

#include "service/RunReport.h"
#include "support/NotifySocket.h"

namespace vorel::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using Messages = testing_support::NotifyMessages;

using testing_support::ReadFile;

// Runs a report from Open to End and compares what comes out on each side: messages on the notify
// socket, the JSON status file, the two CSV logs and the journal stream. Open must succeed before
// Ready; after that, events, edges and status changes arrive in the order of a transmission, and
// End closes the run with a summary of its edges. The files live in the fixture's folder, so each
// check reads back real files. The failure cases block one path or limit the file size and check
// that the other outputs carry on. The last test needs no fixture, as it only looks at the chosen
// paths.
class RunReportTest : public testing_support::NotifySocket {
 protected:
  ReportFiles Files() const {
    return {FDir / "beacon.csv", FDir / "edges.csv", FDir / "run" / "status.json"};
  }
  // The parse error is dropped: a test sees only that no record could be read. Tests that go
  // straight through the arrow rely on a readable file being there.
  std::optional<StatusRecord> StatusInFile() const {
    std::string error;
    return ParseStatusJson(ReadFile(FDir / "run" / "status.json"), error);
  }
  std::ostringstream FJournal;
};

TEST_F(RunReportTest, ARunFromReadyToACleanEnd) {
  RunReport report(FJournal, false, "vorel-cli");
  std::string problem;
  ASSERT_TRUE(report.Open(Files(), problem)) << problem;
  // Edges carry microseconds and events milliseconds, so the same instant is kept in both forms.
  const UtcUs mark = sys_days(year(2026) / December / 23) + 18h;
  const UtcMs at = floor<milliseconds>(mark);

  RunStatus status{.State = "Waiting", .StatusLine = "Waiting for 18:00:00"};
  report.Ready(status);
  EXPECT_EQ(StatusInFile()->Status, status);
  // The same line is given twice, with a Tick between, yet the messages below hold one STATUS: an
  // unchanged line is not sent again.
  report.StatusLine(status.StatusLine);
  report.Tick(status);
  report.StatusLine(status.StatusLine);
  report.Event({at, LogEvent::TextStart, "CQ", "text 1, QRSS ratio 3, dot 3 s, once"});
  status.State = "Sending";
  status.KeyOn = true;
  // Ready wrote the file only a moment ago. The new state must be in it all the same, so this call
  // may not wait for a second to pass.
  report.StatusNow(status);
  EXPECT_EQ(StatusInFile()->Status, status);
  report.Edge({EdgeLine::Key, true, mark, mark + 1500us});
  report.Edge({EdgeLine::Key, false, mark + 3s, mark + 3s + 900us});
  report.Event({at + 3s, LogEvent::TextEnd, "CQ", "sent"});
  EXPECT_EQ(Received(), (Messages{"READY=1", "STATUS=Waiting for 18:00:00", "WATCHDOG=1"}));

  // With two edges, 1.5 ms and 0.9 ms late, p50 is the lower one and not the mean of 1.2; p99 and
  // max are both the upper one.
  EXPECT_EQ(report.End(true), "edges 2, late by p50 0.900 ms, p99 1.500 ms, max 1.500 ms");
  // Received hands over only what came since the last call, so the earlier three messages do not
  // show up again.
  EXPECT_EQ(Received(), Messages{"STOPPING=1"});
  EXPECT_FALSE(fs::exists(FDir / "run" / "status.json")) << "a clean end leaves no status file";
  // The first detail holds commas and is therefore quoted; "sent" has none and stays bare.
  EXPECT_EQ(ReadFile(FDir / "beacon.csv"),
            "time,event,text,detail\n"
            "2026-12-23T18:00:00.000Z,text start,CQ,\"text 1, QRSS ratio 3, dot 3 s, once\"\n"
            "2026-12-23T18:00:03.000Z,text end,CQ,sent\n");
  EXPECT_EQ(ReadFile(FDir / "edges.csv"),
            "intended,made,line,state,difference_ms\n"
            "2026-12-23T18:00:00.000000Z,2026-12-23T18:00:00.001500Z,key,on,1.500\n"
            "2026-12-23T18:00:03.000000Z,2026-12-23T18:00:03.000900Z,key,off,0.900\n");
  // The journal gets the events without their times, and no line for a key edge.
  EXPECT_EQ(FJournal.str(),
            "text start: \"CQ\", text 1, QRSS ratio 3, dot 3 s, once\n"
            "text end: \"CQ\", sent\n");
}

TEST_F(RunReportTest, AFailedRunLeavesItsStatusForStatusToTell) {
  RunReport report(FJournal, false, "vorel-cli");
  std::string problem;
  ASSERT_TRUE(report.Open(Files(), problem)) << problem;
  report.Ready({.State = "Waiting"});
  report.StatusNow({.State = "Failed", .LastFailure = "COM1: the device was removed"});
  // Without edges there are no percentiles to give, so the summary stops after the count.
  EXPECT_EQ(report.End(false), "edges 0");
  ASSERT_TRUE(StatusInFile());
  EXPECT_EQ(StatusInFile()->Status.LastFailure, "COM1: the device was removed");
}

TEST_F(RunReportTest, ALogThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  RunReport report(FJournal, false, "vorel-cli");
  std::string problem;
  ReportFiles files = Files();
  // Open does not make a missing folder for a log. Each log is broken in turn, so the message must
  // name the right one.
  files.EdgeLog = FDir / "missing" / "edges.csv";
  EXPECT_FALSE(report.Open(files, problem));
  EXPECT_EQ(problem, "cannot write the edge log " + files.EdgeLog.string() + ": No such file or directory");
  files = Files();
  files.Log = FDir / "missing" / "beacon.csv";
  EXPECT_FALSE(report.Open(files, problem));
  EXPECT_EQ(problem, "cannot write the log " + files.Log.string() + ": No such file or directory");
}

// A disk that fills during the run: the journal is told once, and the end
// counts what the files did not get. The file-size limit stands for the full
// disk (EFBIG where ENOSPC would come), in a child so the test keeps its own.
TEST_F(RunReportTest, LinesALogCouldNotTakeAreCountedForTheEnd) {
  // The child reports through its exit code and leaves with _exit, which skips destructors, so the
  // fixture's cleanup stays with the parent.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::ostringstream journal;
    RunReport report(journal, false, "vorel-cli");
    std::string problem;
    if (!report.Open(Files(), problem)) ::_exit(10);
    if (!report.LostLines().empty()) ::_exit(11);
    // Set only after Open, so both files already have their header and the losses fall on the
    // lines of the run.
    const rlimit limit{4096, 4096};
    // SIGXFSZ would end the process by default. Ignored, it lets the write fail with EFBIG, which
    // the report can then handle.
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(12);
    const UtcUs mark = sys_days(year(2026) / December / 23) + 18h;
    // An event line here takes 46 bytes, so 200 of them need 9200, and an edge line is longer
    // still: both files pass 4096 bytes well before the loop ends.
    for (int i = 0; i < 200; ++i) {
      report.Event({floor<milliseconds>(mark) + seconds(i), LogEvent::TextStart, "CQ", "text 1"});
      report.Edge({EdgeLine::Key, i % 2 == 0, mark + seconds(i), mark + seconds(i) + 100us});
    }
    const std::string lost = report.LostLines();
    // Each file took what fits into 4096 bytes; the rest is counted, not guessed.
    const auto kept = [](const fs::path& path) {
      // Counting line ends leaves out a last line cut off at the limit, so such a line counts as
      // lost.
      const std::string text = ReadFile(path);
      return static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1;  // less the header
    };
    const int logLost = 200 - kept(Files().Log);
    const int edgeLost = 200 - kept(Files().EdgeLog);
    if (logLost <= 0 || edgeLost <= 0) ::_exit(13);
    if (lost != std::to_string(logLost) + " lines of the log and " + std::to_string(edgeLost) +
                    " of the edge log could not be written")
      ::_exit(14);
    // Said once for each file, not at every line.
    const std::string said = journal.str();
    // 200 event lines plus one failure line for each file; edges add nothing here.
    if (said.find("vorel-cli: cannot write the log: File too large\n") == std::string::npos ||
        said.find("vorel-cli: cannot write the edge log: File too large\n") == std::string::npos ||
        std::count(said.begin(), said.end(), '\n') != 200 + 2)
      ::_exit(15);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only if the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "10 not opened, 11 lost at the start, 12 no limit, 13 nothing lost, 14 wrong count, 15 journal";
}

TEST_F(RunReportTest, AStatusFileThatCannotBeWrittenIsReportedOnceAndKeyingGoesOn) {
  // A plain file in the folder's place makes every path below it fail with "Not a directory". Open
  // must still succeed, since a run does not depend on its status file.
  std::ofstream(FDir / "run") << "a file where the folder should be";
  RunReport report(FJournal, false, "vorel-cli");
  std::string problem;
  ASSERT_TRUE(report.Open(Files(), problem)) << problem;
  report.Ready({.State = "Waiting"});
  for (int i = 0; i < 5; ++i) report.StatusNow({.State = "Sending"});
  report.Tick({.State = "Sending"});
  EXPECT_EQ(FJournal.str(),
            "vorel-cli: cannot write " + (FDir / "run" / "status.json").string() + ": Not a directory\n");
  EXPECT_EQ(Received(), (Messages{"READY=1", "WATCHDOG=1"})) << "systemd still hears from the run";

  // Once it works again, a later failure is told again.
  fs::remove(FDir / "run");
  // A write that succeeds ends the silence, so the next failure is news again.
  report.StatusNow({.State = "Sending"});
  EXPECT_TRUE(StatusInFile());
  fs::remove_all(FDir / "run");
  std::ofstream(FDir / "run") << "in the way again";
  report.StatusNow({.State = "Sending"});
  // Twice the length of one message: the five failures before and the one after gave one line
  // each.
  EXPECT_EQ(FJournal.str().size(),
            2 * ("vorel-cli: cannot write " + (FDir / "run" / "status.json").string() + ": Not a directory\n")
                    .size());
}

TEST_F(RunReportTest, WithoutARuntimeFolderThereIsNoStatusFile) {
  RunReport report(FJournal, false, "vorel-cli");
  std::string problem;
  // Empty paths mean no logs and nullopt means no status file; Open accepts all three.
  ASSERT_TRUE(report.Open({"", "", std::nullopt}, problem));
  report.Ready({.State = "Waiting"});
  report.Tick({.State = "Waiting"});
  EXPECT_EQ(report.End(true), "edges 0");
  EXPECT_EQ(FJournal.str(), "");
  EXPECT_FALSE(fs::exists(FDir / "run"));
}

TEST(RunReportFiles, TheStatusFileIsWhereThisProcessKeepsIt) {
  setenv("RUNTIME_DIRECTORY", "/run/vorel", 1);
  const ReportFiles files = DefaultReportFiles("beacon.csv", "");
  // Taken back before the checks, so no later test in this process inherits the variable.
  unsetenv("RUNTIME_DIRECTORY");
  EXPECT_EQ(files.Log, "beacon.csv");
  EXPECT_EQ(files.EdgeLog, "");
  EXPECT_EQ(files.Status, fs::path("/run/vorel/status.json"));
}

}  // namespace
}  // namespace vorel::service
