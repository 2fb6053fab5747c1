// The status file: where it goes, what it holds, and that a reader never
// meets half of it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "service/StatusFile.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace vorel::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

using testing_support::ReadFile;

// Checks how a run's status becomes a JSON file that another process can read while the run goes
// on. Paths come from the runtime environment, StatusJson and ParseStatusJson must undo each
// other, and StatusFile puts the result on disk. The sample built here feeds most of the tests: it
// has a quote, a tab and a two-byte letter in its text and leaves the timetable fields unset. The
// tests on disk write through StatusFile and read back with the same parser, passing in the time
// so that the once-a-second rule can be checked without waiting. The last test covers the check
// whether a process id is still alive.
RunStatus Sending() {
  const sys_days day = year(2026) / December / 23;
  return {.State = "Sending",
          .StatusLine = "Sending text 1, repeat 2 of 5",
          .Text = "CQ DE \"G3XYZ\"\t\xC3\xA9",
          .Character = "Q",
          .KeyOn = true,
          .PttOn = true,
          .NextStart = day + 18h,
          .TimeLeftMs = 3'723'000,
          .ClockHealth = "synchronised",
          .ClockSynchronised = true,
          .ClockErrorMs = 3,
          .LastFailure = "COM1 /dev/ttyUSB0: the device was removed",
          .LastFailureAt = day + 17h + 2min + 3s + 4ms};
}

TEST(StatusFile, PathFollowsTheServiceOrTheUsersRuntimeFolder) {
  struct Case {
    RuntimeEnvironment Env;
    std::optional<fs::path> Path;
  };
  // The first value is the service's own folder and is used as it is; the second is the user's and
  // gets a "vorel" folder below it. Of a list with colons the first entry counts. A relative path
  // is passed over as if it were empty, and with nothing left there is no path.
  const Case cases[] = {
      {{"/run/vorel", "/run/user/1000"}, "/run/vorel/status.json"},
      {{"/run/vorel:/run/other", ""}, "/run/vorel/status.json"},
      {{"", "/run/user/1000"}, "/run/user/1000/vorel/status.json"},
      {{"relative", "/run/user/1000"}, "/run/user/1000/vorel/status.json"},
      {{"", "run/user"}, std::nullopt},
      {{"", ""}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StatusFilePath(c.Env), c.Path) << c.Env.RuntimeDirectory << c.Env.XdgRuntimeDir;

  // A reader does not know who started the run, so it tries the user's folder first and then the
  // service's.
  EXPECT_EQ(StatusFileCandidates({"", "/run/user/1000"}, ""),
            (std::vector<fs::path>{"/run/user/1000/vorel/status.json", "/run/vorel/status.json"}));
  // Both sources lead to the same path here, and it is listed once.
  EXPECT_EQ(StatusFileCandidates({"/run/vorel", ""}, ""), std::vector<fs::path>{"/run/vorel/status.json"});
  EXPECT_EQ(StatusFileCandidates({"", ""}, ""), std::vector<fs::path>{"/run/vorel/status.json"});
  // With a name given, only the folder of that name is tried; the user's folder drops out.
  EXPECT_EQ(StatusFileCandidates({"", "/run/user/1000"}, "lf1"),
            std::vector<fs::path>{"/run/vorel-lf1/status.json"});
}

TEST(StatusFile, JsonHoldsEveryFieldAndReadsBack) {
  const StatusRecord record{4242, sys_days(year(2026) / December / 23) + 17h + 21min + 44s + 123ms,
                            Sending()};
  const std::string json = StatusJson(record);
  // Compared as a whole, so the order of the keys and the layout are fixed too. The quote and the
  // tab are escaped, while the two bytes of the accented letter pass unchanged.
  EXPECT_EQ(json,
            "{\n"
            "  \"schema\": 1,\n"
            "  \"pid\": 4242,\n"
            "  \"updated\": \"2026-12-23T17:21:44.123Z\",\n"
            "  \"state\": \"Sending\",\n"
            "  \"statusLine\": \"Sending text 1, repeat 2 of 5\",\n"
            "  \"text\": \"CQ DE \\\"G3XYZ\\\"\\t\xC3\xA9\",\n"
            "  \"character\": \"Q\",\n"
            "  \"key\": true,\n"
            "  \"ptt\": true,\n"
            "  \"nextStart\": \"2026-12-23T18:00:00.000Z\",\n"
            "  \"timeLeftMs\": 3723000,\n"
            "  \"clockHealth\": \"synchronised\",\n"
            "  \"synchronised\": true,\n"
            "  \"estimatedErrorMs\": 3,\n"
            "  \"lastFailure\": \"COM1 /dev/ttyUSB0: the device was removed\",\n"
            "  \"lastFailureAt\": \"2026-12-23T17:02:03.004Z\"\n"
            "}\n");
  std::string error;
  EXPECT_EQ(ParseStatusJson(json, error), record) << error;

  // What is not there is null, never an empty text beside a null instant.
  StatusRecord idle{7, record.Updated, {.State = "Waiting"}};
  const std::string idleJson = StatusJson(idle);
  for (const char* absent : {"text", "character", "nextStart", "timeLeftMs", "synchronised", "estimatedErrorMs",
                             "lastFailure", "lastFailureAt"})
    EXPECT_NE(idleJson.find("\"" + std::string(absent) + "\": null"), std::string::npos) << absent;
  EXPECT_EQ(ParseStatusJson(idleJson, error), idle) << error;

  // A file of before the schema reads as schema 1; a later layout is refused, with its number.
  EXPECT_TRUE(ParseStatusJson("{\"pid\": 12, \"updated\": \"2026-12-23T17:21:44.123Z\"}", error)) << error;
  EXPECT_FALSE(ParseStatusJson("{\"schema\": 2, \"pid\": 12, \"updated\": \"2026-12-23T17:21:44.123Z\"}", error));
  EXPECT_EQ(error, "written in layout 2 (this program reads layout 1)");

  EXPECT_FALSE(ParseStatusJson("{\"state\": \"Sending\"}", error)) << "no pid: not a status file";
}

// A timetable's run adds its slots to layout 1: a reader that knows them
// reads them back, the file of a run of one text keeps none of them.
TEST(StatusFile, ATimetablesSlotsAreAddedKeysOfTheSameLayout) {
  const sys_days day = year(2026) / December / 23;
  // One second into a slot that began at 14:00:00, with the next one due at 14:10:00.
  StatusRecord record{4242, day + 14h + 1s, Sending()};
  record.Status.Timetable = "vorel.ini";
  record.Status.Slot = "QRSS3 (00:00)";
  record.Status.SlotStart = day + 14h;
  record.Status.NextSlot = "FST4W-300";
  record.Status.NextSlotStart = day + 14h + 10min;
  const std::string json = StatusJson(record);
  EXPECT_NE(json.find("  \"schema\": 1,\n"), std::string::npos);
  // The added keys come after the last key of the plain layout, so everything before them stays as
  // it was.
  EXPECT_TRUE(json.ends_with("  \"lastFailureAt\": \"2026-12-23T17:02:03.004Z\",\n"
                             "  \"timetable\": \"vorel.ini\",\n"
                             "  \"slot\": \"QRSS3 (00:00)\",\n"
                             "  \"slotStart\": \"2026-12-23T14:00:00.000Z\",\n"
                             "  \"nextSlot\": \"FST4W-300\",\n"
                             "  \"nextSlotStart\": \"2026-12-23T14:10:00.000Z\"\n"
                             "}\n"))
      << json;
  std::string error;
  EXPECT_EQ(ParseStatusJson(json, error), record) << error;
  // Between slots: no slot, the next one named.
  record.Status.Slot.clear();
  // Name and start go together, so both turn null. The timetable is still set, which keeps the
  // slot keys in the file.
  record.Status.SlotStart.reset();
  const std::string between = StatusJson(record);
  EXPECT_NE(between.find("\"slot\": null,\n  \"slotStart\": null,"), std::string::npos) << between;
  EXPECT_EQ(ParseStatusJson(between, error), record) << error;
  // Without a timetable the keys are absent, not null. The closing quote in the search keeps
  // "slot" from matching "slotStart".
  for (const char* key : {"timetable", "slot", "nextSlot"})
    EXPECT_EQ(StatusJson({1, day, Sending()}).find("\"" + std::string(key) + "\""), std::string::npos) << key;
  EXPECT_FALSE(ParseStatusJson("{\"pid\": 12, \"updated\": \"yesterday\"}", error));
  // The closing brace is missing: a file cut short is refused even when every value in it is
  // complete.
  EXPECT_FALSE(ParseStatusJson("{\"pid\": 12, \"updated\": \"2026-12-23T17:21:44.123Z\"", error));
}

class StatusFileOnDisk : public testing::Test {
 protected:
  // Two folders deep, and the fixture makes neither, so the first write has to create them.
  fs::path Path() const { return FDir / "run" / "vorel" / "status.json"; }
  std::optional<StatusRecord> Read() const {
    std::string error;
    return ParseStatusJson(ReadFile(Path()), error);
  }
  testing_support::TempDir FDir;
};

TEST_F(StatusFileOnDisk, WritesItsPidMakesItsFolderAndGoesAtTheEnd) {
  StatusFile file(Path());
  const auto t0 = StatusFile::Clock::now();
  // Write, Update and Remove return something that tests true on failure, so false is the good
  // result throughout these tests.
  ASSERT_FALSE(file.Write(Sending(), t0));
  struct stat folder {};
  ASSERT_EQ(stat(Path().parent_path().c_str(), &folder), 0);
  // Only the owner may enter the folder; the mask strips the file type from the mode.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  const std::optional<StatusRecord> record = Read();
  ASSERT_TRUE(record);
  // The caller passes a status and a time but no pid: the writer adds its own.
  EXPECT_EQ(record->Pid, getpid());
  EXPECT_EQ(record->Status, Sending());
  // The record carries the time of the system clock; the five seconds leave room for a slow
  // machine.
  EXPECT_LE(abs(system_clock::now() - record->Updated), 5s);
  EXPECT_EQ(std::distance(fs::directory_iterator(Path().parent_path()), fs::directory_iterator()), 1)
      << "no temporary file stays behind";

  EXPECT_FALSE(file.Remove());
  EXPECT_FALSE(fs::exists(Path()));
  EXPECT_FALSE(file.Remove()) << "a missing file is no error";
}

TEST_F(StatusFileOnDisk, UpdateWritesAtMostOnceASecond) {
  StatusFile file(Path());
  // A made-up instant, so the steps below can move time without sleeping.
  const auto t0 = StatusFile::Clock::time_point{} + 1000h;
  RunStatus s = Sending();
  struct Step {
    milliseconds At;
    const char* Character;
    const char* InFile;
  };
  // D at 1000 ms is a full second after A and is written, while C at 999 ms is not. The second
  // counts from the last write, not from a fixed grid: G goes in at 5000 ms, so H at 5001 ms has
  // to wait. A held status is not kept for later; B and C never reach the file.
  const Step steps[] = {
      {0ms, "A", "A"},    {100ms, "B", "A"},  {999ms, "C", "A"},  {1000ms, "D", "D"},
      {1500ms, "E", "D"}, {2000ms, "F", "F"}, {5000ms, "G", "G"}, {5001ms, "H", "G"},
  };
  for (const Step& step : steps) {
    s.Character = step.Character;
    ASSERT_FALSE(file.Update(s, t0 + step.At));
    EXPECT_EQ(Read()->Status.Character, step.InFile) << step.At.count() << " ms";
  }
  // Write does not wait; the next Update counts its second from it.
  s.Character = "W";
  ASSERT_FALSE(file.Write(s, t0 + 5500ms));
  EXPECT_EQ(Read()->Status.Character, "W");
  s.Character = "X";
  // 1400 ms after G but only 900 ms after W, so X is held back. Counted from the last Update that
  // wrote, it would have gone in.
  ASSERT_FALSE(file.Update(s, t0 + 6400ms));
  EXPECT_EQ(Read()->Status.Character, "W");
}

TEST_F(StatusFileOnDisk, AReaderNeverSeesAPartialFile) {
  StatusFile file(Path());
  RunStatus s = Sending();
  s.Text = "z";
  // The file must exist before the reader starts, or its first read would count as a fault.
  ASSERT_FALSE(file.Write(s, StatusFile::Clock::now()));
  std::atomic<bool> done = false;
  // Plain variables will do: only the reader touches them while it runs, and this thread looks at
  // them after the join.
  int reads = 0;
  int faults = 0;
  std::string fault;
  std::thread reader([&] {
    while (!done) {
      std::string error;
      const std::string text = ReadFile(Path());
      const auto record = ParseStatusJson(text, error);
      ++reads;
      // Every text the writer wrote is a run of one letter: a mix would show a torn file.
      if (!record ||
          record->Status.Text.find_first_not_of(record->Status.Text.substr(0, 1)) != std::string::npos) {
        ++faults;
        fault = text;
      }
    }
  });
  for (int i = 0; i < 400; ++i) {
    // Lengths from 1 to 4000 bytes, so short and long files follow each other.
    s.Text = std::string(static_cast<std::size_t>(1 + (i * 997) % 4000), static_cast<char>('a' + i % 26));
    ASSERT_FALSE(file.Write(s, StatusFile::Clock::now()));
  }
  done = true;
  // The join comes before the checks, as it makes the reader's counts visible here.
  reader.join();
  EXPECT_EQ(faults, 0) << fault;
  // No faults would prove nothing if the reader had never got a turn.
  EXPECT_GT(reads, 0);
}

TEST(StatusFile, ProcessExistsForLiveProcessesOnly) {
  EXPECT_TRUE(ProcessExists(getpid()));
  EXPECT_TRUE(ProcessExists(1)) << "another user's process exists too";
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // An ended child keeps its pid until its parent has waited for it, so the check for absence has
  // to come after this.
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(ProcessExists(child));
  // To kill(), 0 and negative numbers mean process groups, not a single process, so they must not
  // count as live pids.
  EXPECT_FALSE(ProcessExists(0));
  EXPECT_FALSE(ProcessExists(-1));
  // Too large for a 32-bit pid. Cut to its low 32 bits it would become 0, so the range has to be
  // checked before any conversion.
  EXPECT_FALSE(ProcessExists(std::int64_t{1} << 40));
}

}  // namespace
}  // namespace vorel::service
