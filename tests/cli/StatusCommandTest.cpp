// vorel-cli status against status files a running beacon would leave.

#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/CliRunner.h"
#include "service/StatusFile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using vorel::service::RunStatus;
using vorel::service::StatusRecord;
using vorel::testing_support::EnvVar;
using vorel::testing_support::ReadFile;
using vorel::testing_support::Result;
using VorelCli = vorel::testing_support::VorelCli;

// A run in mid-text, with fixed times so that the output can be compared word for word. TimeLeftMs
// is 1 h 2 min 3.999 s and is shown as 1:02:03: the last 999 ms are cut off, not rounded up.
RunStatus Sending() {
  const sys_days day = year(2026) / December / 23;
  return {.State = "Sending",
          .StatusLine = "Sending text 1",
          .Text = "CQ DE G3XYZ",
          .Character = "D",
          .KeyOn = true,
          .PttOn = false,
          .NextStart = day + 18h,
          .TimeLeftMs = 3'723'999,
          .ClockHealth = "synchronised",
          .LastFailure = "",
          .LastFailureAt = std::nullopt};
}

class StatusCommand : public VorelCli {
 protected:
  // The place status names first when no instance is given and RUNTIME_DIRECTORY does not point
  // elsewhere; /run/vorel/status.json comes after it.
  fs::path OwnFile() const { return FDir / "run" / "vorel" / "status.json"; }
  // A status file as a process of that pid writes it.
  std::string Leave(const fs::path& path, std::int64_t pid, const RunStatus& status) {
    // An ofstream creates no folders and would fail without a word, leaving the command to find no
    // file.
    fs::create_directories(path.parent_path());
    // The time of writing is fixed as well, because status prints it.
    const std::string json = vorel::service::StatusJson(
        {pid, sys_days(year(2026) / December / 23) + 17h + 21min + 44s + 123ms, status});
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a command reads it.
    std::ofstream(path) << json;
    return json;
  }
  // A pid that no process has (any more).
  static pid_t EndedPid() {
    // The child leaves by _exit, so it runs none of the test program's exit handlers and flushes
    // no output it inherited.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    // Until it is waited for, an ended child remains as a zombie that still holds its pid and
    // would look alive.
    waitpid(child, nullptr, 0);
    return child;
  }
};

TEST_F(StatusCommand, NothingRunsWithoutAStatusFile) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"status"}, {"status", "--json"}}) {
    const Result r = Cli(args);
    // Status 3 means that nothing runs. It differs from 1, a file that cannot be read, and 2, a
    // bad argument, so a script can tell them apart.
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "vorel-cli: nothing runs (no status file: " + OwnFile().string() +
                         ", /run/vorel/status.json)\n");
  }
}

TEST_F(StatusCommand, ALiveWritersFileIsShownReadablyOrAsItIs) {
  // The test itself stands for the running beacon: its pid is alive.
  const std::string json = Leave(OwnFile(), getpid(), Sending());
  const Result readable = Cli({"status"});
  EXPECT_EQ(readable.Status, 0) << readable.Err;
  EXPECT_EQ(readable.Out, "Vorel runs (pid " + std::to_string(getpid()) + ", " + OwnFile().string() +
                              " of 2026-12-23T17:21:44.123Z)\n"
                              "  state         Sending\n"
                              "  status        Sending text 1\n"
                              "  text          CQ DE G3XYZ\n"
                              "  character     D\n"
                              "  key           on\n"
                              "  ptt           off\n"
                              "  next start    2026-12-23T18:00:00.000Z\n"
                              "  time left     1:02:03\n"
                              "  clock         synchronised\n"
                              "  last failure  none\n");
  const Result asIs = Cli({"status", "--json"});
  EXPECT_EQ(asIs.Status, 0);
  // The file's own text, byte for byte, without the heading of the readable form.
  EXPECT_EQ(asIs.Out, json);
}

// A timetable's run names its file, the slot set up or sending, and the next.
TEST_F(StatusCommand, ATimetablesRunNamesTheSlotAndTheNext) {
  const sys_days day = year(2026) / December / 23;
  struct Case {
    const char* Name;
    std::string Slot;
    std::optional<vorel::service::UtcMs> SlotStart;
    std::string Shown;
  };
  // Between slots the empty name and the missing start are shown as "none", while the next slot is
  // still announced.
  const Case cases[] = {
      {"sending", "QRSS3 (00:00)", day + 14h,
       "  slot          QRSS3 (00:00) at 2026-12-23T14:00:00.000Z\n"},
      {"between slots", "", std::nullopt, "  slot          none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunStatus s = Sending();
    s.Timetable = "/var/lib/vorel/night.ini";
    s.Slot = c.Slot;
    s.SlotStart = c.SlotStart;
    s.NextSlot = "FST4W-300";
    s.NextSlotStart = day + 14h + 10min;
    Leave(OwnFile(), getpid(), s);
    const Result r = Cli({"status"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The search text begins with the time left line, so it also fixes where the timetable's lines
    // stand.
    EXPECT_NE(r.Out.find("  time left     1:02:03\n"
                         "  timetable     /var/lib/vorel/night.ini\n" +
                         c.Shown + "  next slot     FST4W-300 at 2026-12-23T14:10:00.000Z\n"),
              std::string::npos)
        << r.Out;
  }
}

TEST_F(StatusCommand, AFileLeftByAnEndedProcessMeansNothingRuns) {
  RunStatus failed = Sending();
  failed.LastFailure = "COM1 /dev/ttyUSB0: the device was removed";
  failed.LastFailureAt = sys_days(year(2026) / December / 23) + 17h + 20min;
  const pid_t ended = EndedPid();
  // Apart from the failure, only the pid differs from a live writer's file: the time of writing is
  // the same, so it is the ended process that turns status 0 into 3.
  Leave(OwnFile(), ended, failed);
  const Result r = Cli({"status"});
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(r.Out, "");
  // The last failure is still told, on stderr, since the file may be all that is left to say why
  // the beacon stopped.
  EXPECT_EQ(r.Err,
            "vorel-cli: nothing runs: " + OwnFile().string() + " was left by pid " + std::to_string(ended) +
                ", which has ended (last written 2026-12-23T17:21:44.123Z)\n"
                "  last failure  COM1 /dev/ttyUSB0: the device was removed (2026-12-23T17:20:00.000Z)\n");
}

TEST_F(StatusCommand, TheServicesOwnRuntimeDirectoryComesFirst) {
  const fs::path service = FDir / "service-run";
  // Both files carry a live pid and either would be accepted, so the text shows which one was
  // read.
  RunStatus other = Sending();
  other.Text = "VVV DE G3XYZ";
  Leave(service / "status.json", getpid(), other);
  Leave(OwnFile(), getpid(), Sending());
  const Result r = Cli({"status"}, {{"RUNTIME_DIRECTORY", service.string()}});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("  text          VVV DE G3XYZ\n"), std::string::npos) << r.Out;
}

TEST_F(StatusCommand, AnInstanceIsLookedForInItsOwnFolder) {
  // A live file of the unnamed beacon must not answer for lf1: the error lists the instance's path
  // alone.
  Leave(OwnFile(), getpid(), Sending());
  const Result r = Cli({"status", "lf1"});
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(r.Err, "vorel-cli: nothing runs (no status file: /run/vorel-lf1/status.json)\n");
  // The name becomes part of a path, so one with a slash or ".." could lead to another folder. It
  // is refused with 2, not reported as a beacon that does not run.
  for (const char* bad : {"../etc", "a/b", ".."}) {
    const Result refused = Cli({"status", bad});
    EXPECT_EQ(refused.Status, 2) << bad;
    EXPECT_EQ(refused.Err, "vorel-cli: bad instance name '" + std::string(bad) + "'\n");
  }
}

TEST_F(StatusCommand, AFileThatIsNoStatusIsAFailure) {
  fs::create_directories(OwnFile().parent_path());
  // Cut off in the middle of a key, as a half-written file would be. Status is 1 and not 3,
  // because a broken file does not show that nothing runs.
  std::ofstream(OwnFile()) << "{\"pid\": 12, \"upd";
  const Result r = Cli({"status"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.starts_with("vorel-cli: cannot read " + OwnFile().string() + ": at byte ")) << r.Err;
}

// What stands in the status file's place is read without blocking, up to
// 1 MiB, and only when it is a regular file; the alarm of the runner ends a
// command that hangs, which then fails here.
TEST_F(StatusCommand, OnlyARegularFileOfAtMostOneMebibyteIsRead) {
  struct Case {
    const char* Name;
    std::function<void(const fs::path&)> Place;
    const char* Says;  // after the path
  };
  // A FIFO without a writer would block a plain open, and /dev/zero never ends, so the kind of
  // file has to be known before its content is read.
  const Case cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, " is a FIFO, not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, " is a folder, not a regular file"},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       " is a character device, not a regular file"},
      {"2 MiB file",
       [](const fs::path& p) {
         // The JSON is well formed, so only its size can be the reason to refuse it: 2097152
         // letters against a limit of 1048576 bytes.
         std::ofstream(p) << "{\"pid\": 1, \"text\": \"" << std::string(2 * 1024 * 1024, 'E') << "\"}";
       },
       " is larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    // Clears what the case before left. A symlink is removed itself, not its target; if it stayed,
    // the 2 MiB case would write into /dev/zero and leave no large file.
    fs::remove_all(OwnFile());
    fs::create_directories(OwnFile().parent_path());
    c.Place(OwnFile());
    // With --json the file is not interpreted for display, yet the same checks must hold.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"status"}, {"status", "--json"}}) {
      const Result r = Cli(args);
      EXPECT_EQ(r.Status, 1) << c.Name;
      EXPECT_EQ(r.Out, "") << c.Name;
      EXPECT_EQ(r.Err, "vorel-cli: cannot read the status: " + OwnFile().string() + c.Says + "\n") << c.Name;
    }
  }
}

// Texts of the file reach the terminal with their control characters escaped.
TEST_F(StatusCommand, ControlCharactersInTheFileAreShownEscaped) {
  RunStatus odd = Sending();
  odd.Text = "CQ\x1B]0;owned\x07\x1B[2J";
  // The literal is split because a hex escape takes every hex digit that follows: "\x9B31m" would
  // read 9B31 as one character. C2 9B is U+009B in UTF-8.
  odd.Character = "\xC2\x9B" "31m";  // the one-byte CSI of C1
  odd.StatusLine = "line\rover";
  Leave(OwnFile(), getpid(), odd);
  const Result r = Cli({"status"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("  text          CQ\\x1B]0;owned\\x07\\x1B[2J\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("  character     \\u009B31m\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("  status        line\\x0Dover\n"), std::string::npos) << r.Out;
  // Searches the whole output, so a raw control character in any other field or in the heading
  // would fail too.
  for (const char control : {'\x1B', '\x07', '\r'})
    EXPECT_EQ(r.Out.find(control), std::string::npos) << int{control};

  // This form prints the file unchanged, so the escapes seen here are those StatusJson wrote into
  // it.
  const Result json = Cli({"status", "--json"});
  EXPECT_EQ(json.Status, 0);
  EXPECT_EQ(json.Out.find('\x1B'), std::string::npos) << "escaped as JSON does";
  EXPECT_NE(json.Out.find("\"schema\": 1"), std::string::npos);
}

}  // namespace
