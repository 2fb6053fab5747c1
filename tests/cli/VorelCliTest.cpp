// vorel-cli as a user runs it: the built program in a folder of its own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/timex.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "cli/CliRunner.h"
#include "hw/cat/Rigctld.h"
#include "settings/KeyerSettings.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using vorel::testing_support::EnvVar;
using vorel::testing_support::ReadFile;
using vorel::testing_support::Result;
using VorelCli = vorel::testing_support::VorelCli;

// Runs the built vorel-cli as a child process and checks what a user would see: exit status,
// stdout, stderr and the files left behind. Cli() takes the arguments, optionally environment
// variables and a working folder, and returns a Result with Status, Out and Err; a test often
// chains several runs, so that what one run saves is what the next one reads. Tests steer the
// program by writing vorel.ini or VOREL.SET before a run. Status 2 stands for arguments or
// settings that a retry cannot mend, status 1 for a failure outside them, such as a missing device
// or a failed save.
constexpr const char* Defaults =
    "DfcwMode=0\nFskNormal=1\nDfcwTones=0\nSwapLines=0\nOmitGaps=0\nSelectedText=1\nRepeatCount=1\n"
    "PortNumber=0\nRepeatInterval=0\nModeVariant=3\nQskMode=0\nSyncPeriod=0\nAlarmSeconds=0\nSidetoneHz=0\n"
    "DotToneHz=400\nDashToneHz=404\nKeyGapMs=0\nDotLengthMs=1000\nQskTxDelayMs=100\nQskRxDelayMs=100\n"
    "StartTime=000000\nTexts1=\nTexts2=\nTexts3=\nTexts4=\nTexts5=\nTexts6=\nTexts7=\nTexts8=\nTexts9=\n"
    "Texts10=\nTexts11=\nTexts12=\nStartId.Enabled=0\nStartId.Wpm=6\nStopId.Enabled=0\nStopId.Wpm=6\n";

TEST_F(VorelCli, SettingsInAnEmptyFolderPrintsTheDefaultsAndWritesNothing) {
  const Result r = Cli({"settings"});
  EXPECT_EQ(r.Status, 0);
  // The whole output is compared, so the order of the lines counts as well, and a setting that is
  // added, renamed or given another default must be changed in Defaults too.
  EXPECT_EQ(r.Out, Defaults);
  EXPECT_EQ(r.Err, "");
  // Reading settings must not create the file as a side effect.
  EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(VorelCli, WriteSavesTheOverridesForTheNextRun) {
  Result r = Cli({"settings", "--set", "DotLengthMs=3000", "--set", "Texts1=CQ TEST", "--write"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The record has a fixed size: a longer text or a larger number changes bytes inside the 900 and
  // never the length.
  EXPECT_EQ(fs::file_size(SettingsFile()), 900u);

  // This run gets no --set, so the changed values can come only from the file. The newline on both
  // sides of a wanted line ties it to a whole line: 3000 would not match 30000.
  r = Cli({"settings"});
  EXPECT_NE(r.Out.find("\nDotLengthMs=3000\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\nTexts1=CQ TEST\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\nStartTime=000000\n"), std::string::npos);

  // A second write with nothing changed gives the same bytes.
  const std::string first = ReadFile(SettingsFile());
  // Saving what was just read must give back the same record. The option stands before the command
  // here, and after it in the first run: both orders are accepted.
  ASSERT_EQ(Cli({"--write", "settings"}).Status, 0);
  EXPECT_EQ(ReadFile(SettingsFile()), first);
}

// Texts go in and come out as UTF-8; the file holds Latin-1, one byte each.
TEST_F(VorelCli, TextsAreUtf8OnTheCommandLineAndLatin1InTheFile) {
  // Lower case is typed and capitals come back, so the change to capitals happens on the way into
  // the file or out of it, not in what the user must type.
  ASSERT_EQ(Cli({"settings", "--set", "Texts1=cq de g3xyz", "--write"}).Status, 0);
  EXPECT_NE(Cli({"settings"}).Out.find("\nTexts1=CQ DE G3XYZ\n"), std::string::npos) << "made capitals";

  std::string record = ReadFile(SettingsFile());
  // Byte 40 is the length of text 1 and its characters follow from byte 41, so 2 announces the two
  // bytes set below. They are overwritten in place, which keeps the record at 900 bytes; a file of
  // another length would be refused.
  record[40] = 2;  // text 1: "\xC4\xC9" (ÄÉ), as another program may have left it
  record[41] = '\xC4';
  record[42] = '\xC9';
  // The unnamed stream is closed at the end of this statement, so the bytes are on disk before the
  // next run reads them. On output Latin-1 C4 becomes UTF-8 C3 84, and C9 becomes C3 89.
  std::ofstream(SettingsFile(), std::ios::binary) << record;
  const Result r = Cli({"settings"});
  EXPECT_NE(r.Out.find("\nTexts1=\xC3\x84\xC3\x89\n"), std::string::npos) << r.Out;
}

TEST_F(VorelCli, SettingsFileOptionNamesAnotherFile) {
  // The name is relative and is taken from the folder the program runs in. The default file must
  // stay absent, or the option would have added a file instead of choosing one.
  ASSERT_EQ(Cli({"--settings", "other.set", "--set", "SelectedText=4", "settings", "--write"}).Status, 0);
  EXPECT_FALSE(fs::exists(SettingsFile()));
  EXPECT_NE(Cli({"settings", "--settings", "other.set"}).Out.find("\nSelectedText=4\n"), std::string::npos);
}

// Where `settings --write` saves and `settings` reads, for each combination
// of --settings, a VOREL.SET in the current folder and XDG_CONFIG_HOME.
TEST_F(VorelCli, SettingsLiveWhereTheSettingsFolderRuleSays) {
  struct Case {
    const char* Name;
    bool Local;                         // a VOREL.SET in the current folder beforehand
    std::vector<std::string> Settings;  // --settings FILE, or nothing
    std::optional<std::string> Xdg;     // XDG_CONFIG_HOME below the case's folder; "/" for an absolute one
    std::string Saved;                  // where the file goes, below the case's folder
    bool XdgMade;                       // the XDG folder was created
  };
  // The order of precedence is --settings, then a VOREL.SET in the current folder, then
  // XDG_CONFIG_HOME, then .config below HOME. A relative XDG_CONFIG_HOME counts as not set, so
  // "rel" ends in the home folder just as the case without the variable does.
  const Case cases[] = {
      {"xdg", false, {}, "/xdg", "xdg/vorel/VOREL.SET", true},
      {"home", false, {}, std::nullopt, "home/.config/vorel/VOREL.SET", true},
      {"relative xdg", false, {}, "rel", "home/.config/vorel/VOREL.SET", true},
      {"local", true, {}, "/xdg", "work/VOREL.SET", false},
      {"explicit", false, {"--settings", "other.set"}, "/xdg", "work/other.set", false},
      {"explicit over local", true, {"--settings", "other.set"}, "/xdg", "work/other.set", false},
      {"local, no xdg", true, {}, std::nullopt, "work/VOREL.SET", false},
      {"explicit, no xdg", false, {"--settings", "other.set"}, std::nullopt, "work/other.set", false},
      {"explicit over local, no xdg", true, {"--settings", "other.set"}, std::nullopt, "work/other.set", false},
  };
  for (const Case& c : cases) {
    // A root for each case keeps a file saved by one case from being found as the local or XDG
    // file of the next.
    const fs::path root = FDir / c.Name;
    const fs::path work = root / "work";
    fs::create_directories(work);
    // "/xdg" loses its slash and is put below the root, giving an absolute path inside the test's
    // folder; "rel" is passed on as it stands, because being relative is what that case is about.
    const std::vector<EnvVar> env = {
        {"HOME", (root / "home").string()},
        {"XDG_CONFIG_HOME", !c.Xdg                    ? std::nullopt
                            : c.Xdg->starts_with("/") ? std::optional((root / c.Xdg->substr(1)).string())
                                                      : c.Xdg},
    };
    // The program makes the local file itself, with the default DotLengthMs=1000. Its size is
    // already 900 bytes, so for the local cases it is the 3000 read back at the end that shows the
    // save went there.
    if (c.Local) {
      ASSERT_EQ(Cli({"settings", "--settings", "VOREL.SET", "--write"}, env, work).Status, 0);
    }
    std::vector<std::string> write = c.Settings;
    write.insert(write.end(), {"settings", "--set", "DotLengthMs=3000", "--write"});
    const Result saved = Cli(write, env, work);
    ASSERT_EQ(saved.Status, 0) << c.Name << ": " << saved.Err;
    EXPECT_EQ(fs::file_size(root / c.Saved), 900u) << c.Name;
    // A save beside the program or to a named file must not create the configuration folder, even
    // when XDG_CONFIG_HOME points to one.
    EXPECT_EQ(fs::exists(root / "xdg"), c.XdgMade && c.Xdg == "/xdg") << c.Name;
    if (c.XdgMade) {
      struct stat folder {};
      ASSERT_EQ(stat((root / c.Saved).parent_path().c_str(), &folder), 0);
      // The folder that a save creates is open to its owner alone.
      EXPECT_EQ(folder.st_mode & 0777, 0700u) << c.Name;
    }
    // An empty optional also differs from "/xdg", so this expects the folder both for the case
    // without the variable and for the relative one.
    EXPECT_EQ(fs::exists(root / "home" / ".config"), c.XdgMade && c.Xdg != "/xdg") << c.Name;
    if (!c.Local && c.Settings.empty()) {
      EXPECT_FALSE(fs::exists(work / "VOREL.SET")) << c.Name;
    }

    // The reading run gets the same --settings as the writing run, or none, so both must arrive at
    // the same file by the same rule.
    std::vector<std::string> read = c.Settings;
    read.push_back("settings");
    EXPECT_NE(Cli(read, env, work).Out.find("\nDotLengthMs=3000\n"), std::string::npos) << c.Name;
  }
}

// vorel.ini is read from the folder the settings come from, not the current one.
TEST_F(VorelCli, VorelIniComesWithTheSettingsFolder) {
  std::ofstream(FDir / "vorel.ini") << "[ports]\nCOM2=/nonexistent/ttyHere\n";
  std::ofstream(SettingsFolder() / "vorel.ini") << "[ports]\nCOM2=/nonexistent/ttyXdg\n";
  EXPECT_NE(Cli({"probe"}).Out.find("COM2  /nonexistent/ttyXdg "), std::string::npos);
  // Nothing changes here except that a VOREL.SET now stands in the current folder. That moves the
  // settings folder, and the vorel.ini beside it takes over from the one in the XDG folder.
  ASSERT_EQ(Cli({"settings", "--settings", "VOREL.SET", "--write"}).Status, 0);
  EXPECT_NE(Cli({"probe"}).Out.find("COM2  /nonexistent/ttyHere "), std::string::npos)
      << "a VOREL.SET here brings this folder's vorel.ini";
}

TEST_F(VorelCli, Duration) {
  struct Case {
    std::vector<std::string> Args;
    std::string Out;
  };
  // TextDuration includes the gap of 3 dots after the last letter: E is 1 + 3 = 4 dots, so 4 s at
  // 1000 ms and 750 s at 187500 ms. CycleSeconds follows the stored, selected text and not the
  // TEXT argument: with Texts1 empty it is 5 whatever TEXT is, and with Texts1=E E it is 10 + 5 =
  // 15.
  const Case cases[] = {
      {{"duration", "E"}, "TextDuration=4\nFormatDuration=0'04\"\nCycleSeconds=5\n"},
      {{"duration", "e"}, "TextDuration=4\nFormatDuration=0'04\"\nCycleSeconds=5\n"},  // timed as typed: a capital
      {{"duration", "--set", "Texts1=E E"}, "TextDuration=10\nFormatDuration=0'10\"\nCycleSeconds=15\n"},
      // PARIS is 46 dot lengths in QRSS ratio 3.
      {{"--set", "DotLengthMs=60000", "duration", "PARIS"},
       "TextDuration=2760\nFormatDuration=46'00\"\nCycleSeconds=5\n"
       "Warning=the text takes 46'00\": it crosses a 10-minute frame\n"},
      // The planner's warnings follow the three lines, one a line.
      {{"duration", "--set", "Texts1=E", "--set", "DotLengthMs=187500"},
       "TextDuration=750\nFormatDuration=12'30\"\nCycleSeconds=755\n"
       "Warning=the text takes 12'30\": it crosses a 10-minute frame\n"},
      {{"duration", "--set", "Texts1=E", "--set", "RepeatCount=0", "--set", "RepeatInterval=7"},
       "TextDuration=4\nFormatDuration=0'04\"\nCycleSeconds=9\n"
       "Warning=the repeats do not stack: a cycle of 7 min. is not a whole number of 10-minute frames\n"},
      {{"duration", "A", "--set", "DfcwMode=1", "--set", "ModeVariant=1", "--set", "DotLengthMs=2000", "--set",
        "KeyGapMs=1000", "--set", "OmitGaps=1"},
       "TextDuration=6\nFormatDuration=0'06\"\nCycleSeconds=5\n"},
      {{"duration", "--set", "Texts1=E", "--set", "Texts11=TTTTT", "--set", "StartId.Enabled=1"},
       "TextDuration=4\nFormatDuration=0'04\"\nCycleSeconds=18\n"},
      {{"duration", "--set", "Texts2=T", "--set", "SelectedText=2", "--set", "DotLengthMs=0"},
       "TextDuration=0\nFormatDuration=0'00\"\nCycleSeconds=5\n"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(c.Args);
    // Warnings leave the status at 0 and are part of stdout, so the comparison below covers their
    // wording and their place after the three lines.
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, c.Out) << c.Args.front();
  }
}

// The sound card's glide (100 ms unless set) against 150 ms DFCW elements sent without a gap.
TEST_F(VorelCli, DurationSaysWhatTheGlideIsLimitedTo) {
  const Result r = Cli({"duration", "A", "--set", "DfcwMode=1", "--set", "ModeVariant=1", "--set",
                        "DotLengthMs=150", "--set", "KeyGapMs=0"});
  // No vorel.ini is written, so the 100 ms is the built-in value. The limit is reported as a
  // warning and the command still succeeds.
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("\nWarning=[audio] glide_ms=100 is limited to 75 ms: half of the text's elements (150 ms)\n"),
            std::string::npos)
      << r.Out;
}

TEST_F(VorelCli, BadArgumentsAreNamedAndLeaveTheFileAlone) {
  struct Case {
    std::vector<std::string> Args;
    std::string Named;
  };
  // The cases with --write show that a bad argument stops the save even where the rest of the line
  // is good. Texts are made capitals before they are checked, so a small \xC3\xA9 is named in the
  // message as the capital \xC3\x89. A lone \xC4 is Latin-1 but not UTF-8, and 240000 is one
  // second past the last time of day.
  const Case cases[] = {
      {{"transmit"}, "'transmit'"},
      {{"settings", "--wirte"}, "'--wirte'"},
      {{"settings", "--write", "--set", "Bogus=1"}, "'Bogus'"},
      {{"settings", "--write", "--set", "DotLengthMs=fast"}, "'fast' for DotLengthMs"},
      {{"--set", "SwapLines=yes", "settings", "--write"}, "'yes' for SwapLines"},
      {{"settings", "--write", "--set", "PortNumber"}, "'PortNumber'"},
      {{"duration", "E", "T"}, "'T'"},
      {{"duration", "--write"}, "'--write'"},
      {{"duration", "CQ \xE2\x82\xAC"}, "for TEXT ('\xE2\x82\xAC' is an invalid CW character)"},
      {{"settings", "--write", "--settings"}, "'--settings'"},
      {{"settings", "--write", "--set", "Texts1=cq d\xC3\xa9"}, "'\xC3\x89' is an invalid CW character"},
      {{"settings", "--write", "--set", "Texts1=CQ \xC4"}, "for Texts1 (not UTF-8 text)"},
      {{"settings", "--write", "--set", "StartId.Wpm=8"}, "'8' for StartId.Wpm (6, 9, 12 or 15)"},
      {{"settings", "--write", "--set", "StartTime=240000"}, "'240000' for StartTime"},
      {{"--mode", "dfcw", "settings", "--write"}, "--mode chooses for one run only"},
      {{}, "no command"},
  };
  // The file gets a text of its own first, so that both a rewrite with defaults and a partly
  // applied change would show in the comparison of bytes.
  ASSERT_EQ(Cli({"settings", "--set", "Texts3=KEEP", "--write"}).Status, 0);
  const std::string before = ReadFile(SettingsFile());
  for (const Case& c : cases) {
    const Result r = Cli(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Named;
    EXPECT_EQ(r.Out, "") << c.Named;
    EXPECT_NE(r.Err.find(c.Named), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(SettingsFile()), before) << c.Named;
  }
}

TEST_F(VorelCli, FailedSaveIsReported) {
  // The folder of a file named with --settings is not created for the user, unlike the
  // configuration folder of the default file. The arguments are well formed, so the status is 1
  // and not 2.
  const Result r = Cli({"settings", "--settings", "no-such-folder/VOREL.SET", "--write"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("cannot write no-such-folder/VOREL.SET"), std::string::npos) << r.Err;
}

// What stands at a path, without following a link or opening anything.
std::string Snapshot(const fs::path& path) {
  // lstat describes the link itself. stat would follow it, and a link to /dev/null could then not
  // be told from a device put in its place.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISDIR(st.st_mode)) return "folder";
  // Only a regular file is opened, since opening a FIFO for reading waits for a writer. Its
  // content is part of the result, so two snapshots are equal only if the bytes are too.
  if (S_ISREG(st.st_mode)) return "file " + ReadFile(path);
  return "other";
}

// Special files in place of the settings files: no hang (the child's alarm
// would end it), the defaults, one line on stderr naming the file and why,
// and nothing replaced, also by --write, which then fails.
TEST_F(VorelCli, SpecialSettingsFilesAreReportedUsedAsDefaultsAndKept) {
  // An ASSERT returns from the function it stands in, here the lambda, so after a failed mkfifo
  // the case still runs on, with the failure recorded.
  const auto fifo = [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); };
  struct Case {
    const char* Name;
    const char* File;
    std::function<void(const fs::path&)> Place;
    const char* Reason;     // nullptr: nothing to say
    // 1 where VOREL.SET itself was refused, because saving would replace it; 0 where vorel.ini
    // was, because --write does not touch that file.
    int WriteStatus;        // of settings --write
  };
  // 65 * 1024 = 66560 bytes, 1 KiB over the 65536 that are accepted.
  const std::string tooBig(65 * 1024, ';');
  const Case cases[] = {
      {"FIFO as VOREL.SET", "VOREL.SET", fifo, " is a FIFO, not a regular file", 1},
      {"FIFO as vorel.ini", "vorel.ini", fifo, " is a FIFO, not a regular file", 0},
      {"folder as VOREL.SET", "VOREL.SET", [](const fs::path& p) { fs::create_directory(p); },
       " is a folder, not a regular file", 1},
      // chmod 000 does not stop root; a read of /proc/self/mem at offset 0 fails for everyone.
      {"unreadable VOREL.SET", "VOREL.SET", [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); },
       " cannot be read: Input/output error", 1},
      {"65 KiB vorel.ini", "vorel.ini", [&](const fs::path& p) { std::ofstream(p) << tooBig; },
       " is larger than 64 KiB", 0},
      {"VOREL.SET never saved", "VOREL.SET", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, nullptr,
       0},
      // A cut copy and a file with more behind the record hold texts that defaults must not replace.
      {"899-byte VOREL.SET", "VOREL.SET", [](const fs::path& p) { std::ofstream(p) << std::string(899, 'T'); },
       " is 899 bytes long, not the 900 bytes of a settings file", 1},
      {"901-byte VOREL.SET", "VOREL.SET", [](const fs::path& p) { std::ofstream(p) << std::string(901, 'T'); },
       " is longer than 900 bytes, not the 900 bytes of a settings file", 1},
      {"UTF-16 vorel.ini", "vorel.ini", [](const fs::path& p) { std::ofstream(p) << std::string("\xFF\xFE[\0p\0", 6); },
       " is UTF-16 text; save it as UTF-8", 0},
  };
  fs::create_directories(SettingsFolder());
  for (const Case& c : cases) {
    // The folder must be emptied between cases. After a vorel.ini case, --write has saved a
    // VOREL.SET with DotLengthMs=3000, and with that still there the next case would not print the
    // defaults.
    for (const auto& entry : fs::directory_iterator(SettingsFolder())) fs::remove_all(entry.path());  // links not followed
    const fs::path path = SettingsFolder() / c.File;
    c.Place(path);
    const std::string before = Snapshot(path);
    // The same line is expected from both runs below, as each reads the files anew. Where Reason
    // is null, stderr must be empty.
    const std::string message =
        c.Reason == nullptr ? ""
                            : "vorel-cli: " + path.string() + c.Reason +
                                  "; the defaults are used for this run and the file is left as it is\n";

    const Result shown = Cli({"settings"});
    EXPECT_EQ(shown.Status, 0) << c.Name;
    EXPECT_EQ(shown.Out, Defaults) << c.Name;
    EXPECT_EQ(shown.Err, message) << c.Name;

    // The override asks for a real change, so a save that went ahead would alter the file. A
    // refused file is reported twice: first when it is read, then when the save is declined.
    const Result written = Cli({"settings", "--write", "--set", "DotLengthMs=3000"});
    EXPECT_EQ(written.Status, c.WriteStatus) << c.Name;
    const std::string refusal =
        c.WriteStatus == 0
            ? ""
            : "vorel-cli: cannot write " + path.string() + ": it was refused when it was read, so it is left as it is\n";
    EXPECT_EQ(written.Err, message + refusal) << c.Name;
    EXPECT_EQ(Snapshot(path), before) << c.Name << ": left as it was";
  }
}

// A save killed before its rename leaves its temporary file; the next save
// removes it.
TEST_F(VorelCli, NextSaveRemovesTheLeftOverOfAKilledSave) {
  // A child that has ended and been waited for gives a process number that no longer belongs to a
  // running process. Without waitpid it would stay a zombie and its number would still be in use,
  // so the leftover would look like a save in progress. _exit leaves without running the test
  // program's own exit handlers in the child.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  fs::create_directories(SettingsFolder());
  const fs::path leftover = SettingsFolder() / (".VOREL.SET.save-" + std::to_string(dead) + "-123456");
  std::ofstream(leftover) << "half a record";
  ASSERT_EQ(Cli({"settings", "--write"}).Status, 0);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(fs::file_size(SettingsFile()), 900u);
  // The listing of the whole folder also shows that the new save has left no temporary file of its
  // own.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(SettingsFolder())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"VOREL.SET"});
}

TEST_F(VorelCli, SimulatePrintsTheTimelineOfTheTransmission) {
  // The clock is simulated, so the times are exact to the millisecond and the run does not wait
  // for them. PTT goes on 2 ms after --at, the key follows 1.4 s later, and PTT goes off 0.3 s
  // after the last key off.
  const Result r = Cli({"simulate", "--set", "Texts1=ET", "--at", "23:59:59.000"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // E and T across midnight: dot 1 s, dash 3 s, 3 s between the letters.
  EXPECT_EQ(r.Out,
            "23:59:59.002 ptt on\n"
            "00:00:00.402 key on\n00:00:01.402 key off\n"
            "00:00:04.402 key on\n00:00:07.402 key off\n"
            "00:00:07.702 ptt off\n00:00:07.702 end\n");
}

// In UTC the simulated times are UTC times of day, --at and --later
// included: the machine's zone (half an hour off UTC here) never shifts them.
TEST_F(VorelCli, SimulateUnderUtcKeepsItsTimesOfDay) {
  // 00:00:10 is earlier in the day than 23:59:50, so --later means the next day: the transmission
  // starts 20 s after --at, past midnight.
  const std::vector<std::string> args{"simulate", "--set", "Texts1=E", "--at", "23:59:50", "--later", "000010"};
  const std::string expected =
      "00:00:10.102 ptt on\n00:00:11.502 key on\n00:00:12.502 key off\n00:00:12.802 ptt off\n00:00:12.802 end\n";
  for (const char* zone : {"UTC", "Asia/Kolkata"}) {
    std::vector<std::string> utc = args;
    utc.insert(utc.end(), {"--clock", "utc"});
    Result r = Cli(utc, {{"TZ", zone}});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, expected) << zone;
    // The second run drops --clock and must get the same times from the file.
    std::ofstream(SettingsFolder() / "vorel.ini") << "[clock]\ntime=utc\n";
    r = Cli(args, {{"TZ", zone}});
    EXPECT_EQ(r.Out, expected) << zone << ", from vorel.ini";
    // Without this the next zone's first run would have UTC from the file as well, and would no
    // longer test --clock by itself.
    fs::remove(SettingsFolder() / "vorel.ini");
  }
}

TEST_F(VorelCli, SimulateRunsTheClockInAZoneWithStepsAndTellsThem) {
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    std::string Ini;  // vorel.ini, if any
    std::string Out;
  };
  // Time on the air is counted apart from the wall clock. In Autumn the key goes on at
  // 02:59:59.402, the clock falls back 0.6 s later and shows 02:00:00.002, and the key goes off at
  // 02:00:02.402: 0.6 + 2.4 = 3 s. In TwoSteps the 1.4 s from PTT to key are 1.0 s before the
  // first step and 0.4 s after it, from 01.302 to 01.702.
  const Case cases[] = {
      // The change to winter time inside a dash of 3 s: the dash lasts 3 s.
      {"Autumn",
       {"--tz", "Europe/Brussels", "--date", "2025-10-26", "--at", "02:59:58.000"},
       "",
       "02:59:58.002 ptt on\n02:59:59.402 key on\n02:00:00.002 clock stepped -3600.000 s\n"
       "02:00:02.402 key off\n02:00:02.702 ptt off\n02:00:02.702 end\n"},
      // Shown in UTC the same night has no step.
      {"AutumnInUtc",
       {"--tz", "Europe/Brussels", "--date", "2025-10-26", "--at", "00:59:58.000"},
       "[clock]\ntime=utc\n",
       "00:59:58.002 ptt on\n00:59:59.402 key on\n01:00:02.402 key off\n01:00:02.702 ptt off\n"
       "01:00:02.702 end\n"},
      // Two steps at their moments of the wall clock; the dash keeps its 3 s.
      {"TwoSteps",
       {"--set", "DotLengthMs=1000", "--step", "12:00:01.000=+0.3", "--step", "12:00:05.000=-7200"},
       "",
       "12:00:00.002 ptt on\n12:00:01.302 clock stepped +0.300 s\n12:00:01.702 key on\n12:00:02.702 key off\n"
       "10:00:05.002 clock stepped -7200.000 s\n10:00:05.702 key on\n10:00:08.702 key off\n"
       "10:00:09.002 ptt off\n10:00:09.002 end\n"},
  };
  for (const Case& c : cases) {
    // The vorel.ini of AutumnInUtc must not reach TwoSteps, which expects the default clock
    // setting.
    fs::remove(SettingsFolder() / "vorel.ini");
    if (!c.Ini.empty()) std::ofstream(SettingsFolder() / "vorel.ini") << c.Ini;
    // The comparison needs a std::string on one side, as two char pointers would be compared by
    // address. TwoSteps needs two letters, so that its second step falls in the gap between them.
    std::vector<std::string> args{"simulate", "--set", c.Name == std::string("TwoSteps") ? "Texts1=ET" : "Texts1=E",
                                  "--set", "DotLengthMs=3000"};
    // The arguments of the case come last, and the last --set of a name wins: TwoSteps thus runs
    // with 1000 ms and not with the 3000 ms given above.
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const Result r = Cli(args);
    ASSERT_EQ(r.Status, 0) << c.Name << ": " << r.Err;
    EXPECT_EQ(r.Out, c.Out) << c.Name;
  }
}

TEST_F(VorelCli, SimulateWithJitterRepeatsForTheSameSeed) {
  const std::vector<std::string> args{"simulate", "--set", "Texts1=PARIS", "--jitter", "300"};
  const Result first = Cli(args);
  ASSERT_EQ(first.Status, 0) << first.Err;
  // No --seed is given, so the default seed must be a fixed one and not taken from the time or the
  // process.
  EXPECT_EQ(Cli(args).Out, first.Out);
  std::vector<std::string> seeded = args;
  seeded.insert(seeded.end(), {"--seed", "2"});
  EXPECT_NE(Cli(seeded).Out, first.Out);
  // Without this comparison a --jitter that did nothing would pass the test for repeatability.
  EXPECT_NE(Cli({"simulate", "--set", "Texts1=PARIS"}).Out, first.Out);
}

TEST_F(VorelCli, SimulateRefusesBadClockOptions) {
  struct Case {
    std::vector<std::string> Args;
    std::string Named;
  };
  // 2025 is not a leap year, so 29 February does not exist. A step needs a time with seconds, an
  // equals sign and a plain number of seconds with at most milliseconds; four decimals are
  // refused. The case with two steps starts with a good one, to show that a later bad one is not
  // overlooked.
  const Case cases[] = {
      {{"--tz", "Mars/Olympus_Mons"}, "--tz"},
      {{"--tz", "../../etc/passwd"}, "--tz"},
      {{"--date", "2025-02-29"}, "--date"},
      {{"--date", "25-10-26"}, "--date"},
      {{"--step", "12:00=+3"}, "--step"},
      {{"--step", "12:00:00.000"}, "--step"},
      {{"--step", "12:00:00.000=3s"}, "--step"},
      {{"--step", "12:00:00.000=+0.3", "--step", "25:00:00=1"}, "--step"},
      {{"--step", "12:00:00=+1.2345"}, "--step"},
      {{"--jitter", "-5"}, "--jitter"},
      {{"--jitter", "10001"}, "--jitter"},
      {{"--seed", "x"}, "--seed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"simulate"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const Result r = Cli(args);
    EXPECT_EQ(r.Status, 2) << c.Args.back();
    EXPECT_EQ(r.Out, "") << c.Args.back();
    // The word "takes" ties the match to the message that explains what the option accepts, not
    // just to the option's name.
    EXPECT_NE(r.Err.find(c.Named + " takes"), std::string::npos) << r.Err;
  }
}

// The first bytes of a PNG file and the size in its header.
struct PngHeader {
  bool Signature = false;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
};

// Needs 24 bytes: 8 of signature, 4 of chunk length, 4 of the type IHDR, then width and height of
// 4 each. A shorter input gives the empty header, whose Signature is false, so an empty or cut
// file fails the test instead of being read past its end.
PngHeader ReadPngHeader(const std::string& bytes) {
  PngHeader h;
  if (bytes.size() < 24) return h;
  h.Signature = bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && bytes.compare(12, 4, "IHDR") == 0;
  // PNG numbers have the highest byte first. A width of 1000 is 00 00 03 E8, which gives 3 * 256 +
  // 232. The cast matters for bytes from 80 up: where char is signed, E8 would be negative and
  // would spoil the bits above it.
  const auto be32 = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  h.Width = be32(16);
  h.Height = be32(20);
  return h;
}

TEST_F(VorelCli, PreviewWritesThePictureAndPrintsTheWarnings) {
  struct Case {
    std::vector<std::string> Args;
    std::uint32_t Width;
    std::string Out;
  };
  // 1000 is the width without --width. In the third case --at is only where the wait begins; the
  // start is 12:00:00, on a 10-minute boundary, so of the two kinds of warning just the crossing
  // is printed: E lasts 4 * 187.5 s = 750 s.
  const Case cases[] = {
      {{"preview", "--png", "e.png", "--set", "Texts1=E", "--set", "DotLengthMs=3000"}, 1000, ""},
      {{"preview", "--png", "e.png", "--width", "640", "--frame", "1", "--set", "Texts1=EEE", "--at", "12:00:30"},
       640, "Warning=the start is not aligned to a frame: the transmission starts at 12:00:30, inside a 1-minute frame\n"},
      {{"preview", "--png", "e.png", "--set", "Texts1=E", "--set", "DotLengthMs=187500", "--set", "DfcwMode=1",
        "--later", "120000", "--at", "11:59:00"},
       1000, "Warning=the text takes 12'30\": it crosses a 10-minute frame\n"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(c.Args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, c.Out);
    const PngHeader png = ReadPngHeader(ReadFile(FDir / "e.png"));
    EXPECT_TRUE(png.Signature);
    EXPECT_EQ(png.Width, c.Width);
    EXPECT_GT(png.Height, 100u);
    // The cases share one file name, so a picture left over would let a later case pass without
    // writing its own.
    fs::remove(FDir / "e.png");
  }
}

// The picture is drawn and written without a graphical toolkit: a headless
// beacon installs no GUI stack for it; a file it cannot write is named.
TEST_F(VorelCli, PreviewNeedsNoGraphicalStack) {
  // ldd also lists the libraries that are pulled in by other libraries, so a toolkit that comes in
  // indirectly is found too.
  std::FILE* pipe = ::popen(("ldd " + std::string(VOREL_CLI_PATH)).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string libraries;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) libraries += buffer;
  ASSERT_EQ(::pclose(pipe), 0);
  // Finding the library that is needed shows that the list is a real one; with empty output the
  // checks for absent names would pass by themselves.
  EXPECT_NE(libraries.find("libpng"), std::string::npos) << libraries;
  for (const char* gui : {"libQt6Gui", "libQt6Widgets", "libQt6DBus", "libGL", "libX11", "libxcb"})
    EXPECT_EQ(libraries.find(gui), std::string::npos) << gui;
  const Result r = Cli({"preview", "--png", "no/such/folder/e.png", "--set", "Texts1=E"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "vorel-cli: no/such/folder/e.png: No such file or directory\n");
}

TEST_F(VorelCli, PreviewRefusesBadOptionsAndRefusedStartsAndWritesNothing) {
  struct Case {
    std::vector<std::string> Args;
    std::string Named;
  };
  // The last case has good options but settings that a transmission refuses: the default dot
  // length is 1000 ms, and a gap of 1000 ms equals it where the dot must be longer.
  const Case cases[] = {
      {{"preview"}, "--png FILE"},
      {{"preview", "--png", "p.png", "--frame", "0"}, "'0'"},
      {{"preview", "--png", "p.png", "--width", "wide"}, "'wide'"},
      {{"preview", "--png", "p.png", "--at", "25:00:00"}, "'25:00:00'"},
      {{"preview", "--png", "p.png", "--set", "DfcwMode=1", "--set", "KeyGapMs=1000"},
       "DFCW : Dot length must exceed gap length"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Named;
    EXPECT_NE(r.Err.find(c.Named), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(FDir / "p.png")) << c.Named;
  }
}

TEST_F(VorelCli, SimulateAndRunRefuseWhatStartRefuses) {
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  // One PARIS takes 46 s at the default 1000 ms, so two cannot repeat within 1 minute. The run
  // case sets no port and still gets the message about the gap, so these checks come before the
  // one for the port.
  const Case cases[] = {
      {{"simulate", "--set", "DfcwMode=1", "--set", "KeyGapMs=1000"}, "DFCW : Dot length must exceed gap length\n"},
      {{"run", "--set", "DfcwMode=1", "--set", "KeyGapMs=1000"}, "DFCW : Dot length must exceed gap length\n"},
      {{"simulate", "--set", "Texts1=PARIS PARIS", "--set", "RepeatInterval=1", "--set", "RepeatCount=2"},
       "Repeat function : Text duration (including start and stop id.) exceeds repeat time\n"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Args.front();
    EXPECT_EQ(r.Out, "");
    // The comparison is exact: these messages stand alone on stderr, without the program's name in
    // front and without a line about the clock or a port.
    EXPECT_EQ(r.Err, c.Message);
  }
}

// A value of [audio] that cannot sound: run refuses it when the sound card
// sends, render and preview always; each names the file, key and value.
TEST_F(VorelCli, CommandsOfTheSoundCardRefuseItsBadValues) {
  const fs::path ini = SettingsFolder() / "vorel.ini";
  // COM1 leads nowhere, so a run that got past its checks would open no real port.
  std::ofstream(ini) << "[ports]\nCOM1=/nonexistent/ttyS9\n[audio]\noutput=default\nramp_ms=600\n";
  const std::string named = ini.string() + ": [audio] ramp_ms=600: outside 0 to 500 ms\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"run", "--set", "PortNumber=1"}, {"render", "--wav", "r.wav"}, {"preview", "--png", "p.png"}}) {
    const Result r = Cli(args);
    EXPECT_EQ(r.Status, 2) << args.front();
    // The message must come first, so the value is refused before anything is said about the port,
    // which is missing as well.
    EXPECT_TRUE(r.Err.starts_with(named)) << r.Err;
  }
  EXPECT_FALSE(fs::exists(FDir / "r.wav"));
  EXPECT_FALSE(fs::exists(FDir / "p.png"));
  // ramp_ms is as bad as before; what differs is that output=none leaves the sound card out.
  std::ofstream(ini) << "[ports]\nCOM1=/nonexistent/ttyS9\n[audio]\noutput=none\nramp_ms=600\n";
  EXPECT_EQ(Cli({"simulate", "--for", "1"}).Status, 0) << "the sound card is not used";
}

// A service restarts a run that exits 1 and not one that exits 2: 2 for
// settings no retry can mend, 1 for a device that may yet be there.
TEST_F(VorelCli, RunExitsWith2ForSettingsThatCannotWorkAnd1ForWhatMayPass) {
  // COM1 and COM2 lead nowhere, so no case can reach a real port.
  std::ofstream(SettingsFolder() / "vorel.ini") << "[ports]\nCOM1=/nonexistent/ttyUSB9\nCOM2=/nonexistent/ttyUSB8\n";
  struct Case {
    std::vector<std::string> Sets;  // after run --set PortNumber=1 --set Texts1=E
    int Status;
    std::string Said;
  };
  // A set is added after PortNumber=1 and Texts1=E and overrides them. Port 30 is the GPIO port,
  // which needs a key line in [gpio]. A text of blanks counts as empty, and text 11 cannot be
  // selected even when it is filled. The cases with status 1 have nothing wrong but the device.
  const Case cases[] = {
      {{"PortNumber=0"}, 2, "vorel-cli: no port is set (PortNumber=0); choose one with --set PortNumber=N"},
      {{"PortNumber=30"}, 2, "vorel-cli: vorel.ini [gpio] has no key="},
      {{"Texts1="}, 2, "vorel-cli: text 1 is empty (SelectedText=1), so nothing would be sent"},
      {{"Texts1=   "}, 2, "vorel-cli: text 1 is empty"},
      {{"SelectedText=2"}, 2, "vorel-cli: text 2 is empty (SelectedText=2)"},
      {{"SelectedText=0"}, 2, "vorel-cli: SelectedText=0 names no text (1 to 10)"},
      {{"SelectedText=11", "Texts11=DE X"}, 2, "vorel-cli: SelectedText=11 names no text"},
      {{"DfcwMode=1", "KeyGapMs=1000"}, 2, "DFCW : Dot length must exceed gap length"},
      {{"Texts1=PARIS PARIS", "RepeatInterval=1", "RepeatCount=2"}, 2, "Repeat function : Text duration"},
      {{"RepeatCount=2", "--endless"}, 2, "vorel-cli: --endless sends endless repeats: set RepeatCount=0 (it is 2)"},
      {{"--later=250000"}, 2, "--later takes a time of day HHMMSS"},
      {{}, 1, "vorel-cli: /nonexistent/ttyUSB9: no such device"},
      {{"PortNumber=2", "RepeatCount=0", "--endless"}, 1, "/nonexistent/ttyUSB8: no such device"},
      {{"SelectedText=2", "Texts2=E"}, 1, "/nonexistent/ttyUSB9: no such device"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"run", "--set", "PortNumber=1", "--set", "Texts1=E"};
    for (const std::string& set : c.Sets) {
      // An entry that starts with a dash is an option of its own and is passed as it is; the =
      // form keeps an option and its value in one entry.
      if (!set.starts_with("-")) args.push_back("--set");
      args.push_back(set);
    }
    const Result r = Cli(args);
    EXPECT_EQ(r.Status, c.Status) << c.Said << "\n" << r.Err;
    EXPECT_NE(r.Err.find(c.Said), std::string::npos) << r.Err;
    if (c.Status == 2) {
      // A settings error must be found before the device is tried. Otherwise a missing device
      // could hide it behind status 1, and a service would keep on restarting a run that cannot
      // succeed.
      EXPECT_EQ(r.Err.find("ttyUSB"), std::string::npos) << "refused before any port: " << r.Err;
    }
  }
}

TEST_F(VorelCli, RunWithoutAUsablePortSaysWhyAndKeysNothing) {
  std::ofstream(SettingsFolder() / "vorel.ini") << "[ports]\nCOM1=/nonexistent/ttyUSB9\n";
  const Result none = Cli({"run", "--set", "Texts1=E"});
  EXPECT_EQ(none.Status, 2) << "no retry sets a port";
  EXPECT_NE(none.Err.find("no port is set"), std::string::npos) << none.Err;

  // With a port set, the same command gets as far as the device, and the status changes from 2 to
  // 1.
  const Result missing = Cli({"run", "--set", "Texts1=E", "--set", "PortNumber=1"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find("/nonexistent/ttyUSB9: no such device"), std::string::npos) << missing.Err;

  // A pseudo-terminal opens like a tty but has no modem lines: never "transmitting" on it.
  int master = -1;
  int slave = -1;
  char pty[64] = {};
  // Both ends stay open until the run is over. With the master closed the slave could not be
  // opened properly, and the run would fail for that reason and not for the missing lines.
  ASSERT_EQ(openpty(&master, &slave, pty, nullptr, nullptr), 0);
  std::ofstream(SettingsFolder() / "vorel.ini") << "[ports]\nCOM1=" << pty << "\n";
  const Result noLines = Cli({"run", "--set", "Texts1=E", "--set", "PortNumber=1"});
  close(slave);
  close(master);
  EXPECT_EQ(noLines.Status, 1);
  // The newline in front requires a line of its own after earlier output, and ends_with makes it
  // the last word: nothing may follow about sending.
  EXPECT_TRUE(noLines.Err.ends_with("\nvorel-cli: " + std::string(pty) + " has no RTS/DTR control lines\n"))
      << noLines.Err;
}

// vorel.ini unread (UTF-16 here) may map the port elsewhere: run never falls
// back to the port's default device. LPT2, whose default /dev/parport1 this
// machine lacks, so even a run that failed to refuse would key nothing.
TEST_F(VorelCli, RunRefusesADefaultDeviceBehindAnUnreadVorelIni) {
  if (fs::exists("/dev/parport1")) GTEST_SKIP() << "a parallel port at /dev/parport1";
  // The length is given because the text contains zero bytes: FF FE, then "[" and "p" with a zero
  // byte each, 6 bytes. Without it the string would end at the first zero, after 3 bytes.
  std::ofstream(SettingsFolder() / "vorel.ini") << std::string("\xFF\xFE[\0p\0", 6);
  const Result r = Cli({"run", "--set", "Texts1=E", "--set", "PortNumber=21"});
  EXPECT_EQ(r.Status, 2);
  EXPECT_TRUE(r.Err.ends_with("vorel-cli: LPT2 is not opened at its default device /dev/parport1: vorel.ini, which "
                              "may name another, could not be read\n"))
      << r.Err;
}

// This machine's clock as the kernel keeps it: the tests below expect what
// either state must give.
bool KernelClockSynchronised() {
  // The zeroed structure has no mode bits set, which makes the call a mere read that needs no
  // privilege.
  timex state{};
  const int result = ntp_adjtime(&state);
  // The clock counts as synchronised only if the call worked, the kernel does not report an error
  // state and the unsynchronised flag is clear.
  return result != -1 && result != TIME_ERROR && (state.status & STA_UNSYNC) == 0;
}

TEST_F(VorelCli, RunSaysTheClocksHealthAndRefusesAnUnsynchronisedOneWhenAsked) {
  // The state of the machine decides which messages are expected, so the test holds on a
  // synchronised machine and on one that is not.
  const bool synced = KernelClockSynchronised();
  std::ofstream(SettingsFolder() / "vorel.ini") << "[ports]\nCOM1=/nonexistent/ttyUSB9\n[clock]\ntime=utc\n";
  const std::vector<std::string> run{"run", "--set", "Texts1=E", "--set", "PortNumber=1", "--later", "120000"};
  const std::string warning = "the transmission may start off its instant";

  Result r = Cli(run);
  EXPECT_EQ(r.Status, 1) << "the port is missing: " << r.Err;
  const std::string health = synced ? "vorel-cli: clock synchronised, \u00b1" : "vorel-cli: clock NOT synchronised;";
  EXPECT_TRUE(r.Err.starts_with(health)) << r.Err;
  EXPECT_NE(r.Err.find("; times of day are UTC\n"), std::string::npos) << r.Err;
  // The warning and the unsynchronised state must go together: printed when the clock is off,
  // absent when it is good.
  EXPECT_EQ(r.Err.find(warning) != std::string::npos, !synced) << r.Err;

  r = Cli({"run", "--set", "Texts1=E", "--set", "PortNumber=1", "--clock", "local"});
  EXPECT_NE(r.Err.find("; times of day are local time\n"), std::string::npos) << "--clock over vorel.ini";
  EXPECT_EQ(r.Err.find(warning), std::string::npos) << "a start now does not wait for any instant";

  std::vector<std::string> required = run;
  required.push_back("--require-synced-clock");
  r = Cli(required);
  // Both states end with 1, for different reasons: a good clock lets the run go on to the missing
  // device, a bad one stops it before that.
  EXPECT_EQ(r.Status, 1) << "the clock may yet be synchronised, the device be there: " << r.Err;
  if (synced) {
    EXPECT_NE(r.Err.find("/nonexistent/ttyUSB9: no such device"), std::string::npos) << r.Err;
  } else {
    EXPECT_NE(r.Err.find("vorel-cli: clock NOT synchronised and --require-synced-clock was given: nothing is sent\n"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Err.find("ttyUSB9"), std::string::npos) << "refused before any port is touched";
  }
}

TEST_F(VorelCli, ProbePrintsTheClocksHealthAndZone) {
  const bool synced = KernelClockSynchronised();
  Result r = Cli({"probe"});
  // A clock that is not synchronised is something probe reports, not a failure of probe.
  EXPECT_EQ(r.Status, 0) << r.Err;
  const std::string health = synced ? "Clock:\n  clock synchronised, \u00b1" : "Clock:\n  clock NOT synchronised (";
  EXPECT_NE(r.Out.find(health), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(" ms, at most "), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\n  [clock] time=local: times of day are local time\n"), std::string::npos) << r.Out;
  r = Cli({"probe", "--clock", "utc"});
  EXPECT_NE(r.Out.find("\n  [clock] time=utc: times of day are UTC\n"), std::string::npos) << r.Out;
}

TEST_F(VorelCli, ProbeNamesEachPortsDeviceAndItsProblem) {
  std::ofstream(SettingsFolder() / "vorel.ini") << "[ports]\nCOM1=/nonexistent/ttyUSB9\n";
  const Result r = Cli({"probe"});
  // A missing device is part of the report on stdout and leaves the status at 0. Ports that
  // vorel.ini does not name show their default devices, numbered from 0: COM9 is ttyS8 and LPT2 is
  // parport1.
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("COM1  /nonexistent/ttyUSB9  /nonexistent/ttyUSB9: no such device; set COM1 in the [ports]"),
            std::string::npos)
      << r.Out;
  for (const char* line : {"  COM9  /dev/ttyS8", "  LPT2  /dev/parport1", "Tone outputs:", "  none       ok",
                           "\nKeying thread: "}) {
    EXPECT_NE(r.Out.find(line), std::string::npos) << line;
  }
}

// rigctld may be shared with a program that is transmitting: probe asks it
// something harmless and leaves its PTT as it found it, on or off.
TEST_F(VorelCli, ProbeAsksRigctldWithoutTouchingPtt) {
  // Both states are needed: a probe that switched PTT off would go unnoticed if it were off
  // already, and the same holds for on.
  for (const bool ptt : {true, false}) {
    vorel::testing::Rigctld rigctld;
    ASSERT_TRUE(rigctld.SetPtt(ptt));
    std::ofstream(SettingsFolder() / "vorel.ini") << "[cat]\nrig=2\ndevice=" << rigctld.Address() << "\n";
    const Result r = Cli({"probe"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("rig=2 (Hamlib NET rigctl)  device=" + rigctld.Address()), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("rigctld at " + rigctld.Address() + ": answers, frequency "), std::string::npos) << r.Out;
    EXPECT_EQ(rigctld.PttOn(), std::optional<bool>(ptt));
    EXPECT_EQ(r.Err, "") << "Hamlib's own output stays out of sight";
  }
  // Nothing listens on this port, so the connection is refused at once. The bad GPIO line in the
  // same file shows that probe goes on to its other sections after one has failed.
  const std::string nobody = "127.0.0.1:" + std::to_string(vorel::testing::Rigctld::FreePort());
  std::ofstream(SettingsFolder() / "vorel.ini") << "[cat]\nrig=2\ndevice=" << nobody << "\n[gpio]\nkey=17\nptt=x\n";
  const Result r = Cli({"probe"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("rigctld at " + nobody + ": does not answer: IO error ("), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Connection refused"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("vorel.ini [gpio] ptt=x: not a line offset"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("GPIO chips present:\n"), std::string::npos) << r.Out;
}

TEST_F(VorelCli, TheGpioPortComesFromVorelIni) {
  std::ofstream(SettingsFolder() / "vorel.ini") << "[ports]\nport=gpio\n";
  Result r = Cli({"settings", "--write"});
  EXPECT_NE(r.Out.find("\nPortNumber=30\n"), std::string::npos) << r.Out;
  // Byte 3 of the record is the port number. The run shows 30 because vorel.ini says so, but 30 is
  // not written to the file, which keeps the 0 it would have had.
  EXPECT_EQ(ReadFile(SettingsFile())[3], 0) << "VOREL.SET keeps its COM and LPT numbers";
  r = Cli({"settings", "--set", "PortNumber=2"});
  EXPECT_NE(r.Out.find("\nPortNumber=2\n"), std::string::npos) << "--set still wins";
}

TEST_F(VorelCli, ProbeTellsDevicesWithoutModemLinesByTheirNumbers) {
  int master = -1;
  int slave = -1;
  char pty[64] = {};
  ASSERT_EQ(openpty(&master, &slave, pty, nullptr, nullptr), 0);
  // The link has a name that tells nothing, so the device behind it must be recognised by what it
  // is and not by its path.
  fs::create_symlink("/dev/null", FDir / "null-link");
  const std::string nullLink = (FDir / "null-link").string();
  fs::create_directories(SettingsFolder());
  std::ofstream(SettingsFolder() / "vorel.ini") << "[ports]\nCOM1=" << pty << "\nCOM2=" << nullLink
                                    << "\nCOM3=/dev/ptmx\nCOM4=/nonexistent/ttyUSB9\n";
  // The pseudo-terminal must still be open while probe looks at it, so both ends are closed only
  // afterwards.
  const Result r = Cli({"probe"});
  close(slave);
  close(master);
  EXPECT_EQ(r.Status, 0) << r.Err;
  for (const std::string& line : std::vector<std::string>{"COM1  " + std::string(pty), std::string(pty) + " has no RTS/DTR control lines",
        nullLink + " has no RTS/DTR control lines", "/dev/ptmx has no RTS/DTR control lines",
        std::string("/nonexistent/ttyUSB9: no such device")}) {
    EXPECT_NE(r.Out.find(line), std::string::npos) << line << "\n" << r.Out;
  }
}

TEST_F(VorelCli, HelpAndVersion) {
  const Result help = Cli({"--help"});
  EXPECT_EQ(help.Status, 0);
  for (const char* text : {"settings [--write]", "duration [--timetable FILE] [TEXT]", "--settings FILE", "--set NAME=VALUE"}) {
    EXPECT_NE(help.Out.find(text), std::string::npos) << text;
  }
  const Result version = Cli({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "vorel-cli " + std::string(vorel::settings::VersionText) + "\n");
}

// The manual page is made from --help: each option of each command must be an
// item of it, which help2man makes only of an option line laid out as it expects.
TEST_F(VorelCli, TheManualPageHasAnItemForEveryOption) {
  const std::string page = (FDir / "page").string();
  // The page is stored compressed. It is unpacked into a file so that the exit status tests the
  // unpacking by itself before the text is searched.
  ASSERT_EQ(std::system(("zcat '" VOREL_CLI_MANUAL "' > '" + page + "'").c_str()), 0);
  const std::string manual = ReadFile(page);
  EXPECT_NE(manual.find(".TH VOREL-CLI \"1\""), std::string::npos) << manual.substr(0, 200);
  EXPECT_NE(manual.find("vorel-cli " + std::string(vorel::settings::VersionText)), std::string::npos);
  std::istringstream lines(Cli({"--help"}).Out);
  std::size_t options = 0;
  for (std::string line; std::getline(lines, line);) {
    // Option lines start with 2 or 8 spaces and then two dashes; other lines, such as commands and
    // wrapped text, are passed over.
    if (!line.starts_with("        --") && !line.starts_with("  --")) continue;
    const std::size_t start = line.find("--");
    std::string roff = "\\fB";
    // The name runs up to the next space, or to the end of the line if there is none, and is
    // rewritten as the page's source has it: "  --set NAME=VALUE" gives "\fB\-\-set". The .TP
    // before it in the search is what makes it an item and not a mention in running text.
    for (const char c : line.substr(start, line.find(' ', start) - start)) roff += c == '-' ? "\\-" : std::string(1, c);
    EXPECT_NE(manual.find(".TP\n" + roff), std::string::npos) << line;
    ++options;
  }
  // Guards the loop itself: if the layout of the help changed so that no line passed the filter,
  // there would be nothing to check and the test would pass empty.
  EXPECT_GE(options, 25u);
}

// Every command the whole help lists has a help of its own, a few lines long,
// asked for in any of the usual ways, and the = forms reach the command.
TEST_F(VorelCli, EveryCommandHasAHelpOfItsOwn) {
  const Result whole = Cli({"--help"});
  std::istringstream lines(whole.Out.substr(whole.Out.find("\nCommands:\n")));
  std::vector<std::string> commands;
  for (std::string line; std::getline(lines, line) && !line.starts_with("Options");) {
    // A command line has exactly two spaces in front; lines indented further continue a
    // description. From "  settings [--write]" the next space is at 10, and 10 - 2 = 8 characters
    // give "settings".
    if (line.starts_with("  ") && line[2] != ' ') commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  ASSERT_GE(commands.size(), 8u) << whole.Out;
  for (const std::string& command : commands) {
    const Result own = Cli({command, "--help"});
    EXPECT_EQ(own.Status, 0) << command;
    EXPECT_TRUE(own.Out.starts_with("Usage: vorel-cli " + command)) << own.Out;
    // A command's help must be shorter than a third of the whole help, counted in lines: 20 lines
    // need a whole of more than 60.
    EXPECT_LT(3 * std::count(own.Out.begin(), own.Out.end(), '\n'), std::count(whole.Out.begin(), whole.Out.end(), '\n'))
        << own.Out;
    EXPECT_EQ(Cli({"help", command}).Out, own.Out) << command;
    // A global option in front of the command must not hide the request for help, and the file it
    // names must not be created.
    EXPECT_EQ(Cli({"--settings=x.set", command, "-h"}).Out, own.Out) << command;
    for (const std::string& other : commands) {
      if (other != command) {
        EXPECT_EQ(own.Out.find("\n  " + other + " "), std::string::npos) << other << " in " << own.Out;
      }
    }
  }
  EXPECT_FALSE(fs::exists(FDir / "x.set")) << "help runs nothing";

  // Only the first equals sign separates option and value, so --set=Texts1=CQ sets Texts1 to CQ. A
  // closing "--" with nothing after it is accepted.
  const Result joined = Cli({"--settings=other.set", "--set=Texts1=CQ", "settings", "--write", "--"});
  ASSERT_EQ(joined.Status, 0) << joined.Err;
  EXPECT_NE(joined.Out.find("\nTexts1=CQ\n"), std::string::npos) << joined.Out;
  EXPECT_TRUE(fs::exists(FDir / "other.set"));
  // After "--" nothing is read as an option, so --help is a text whose duration is asked for.
  const Result dashes = Cli({"duration", "--", "--help"});
  EXPECT_EQ(dashes.Status, 0) << dashes.Err;
  EXPECT_TRUE(dashes.Out.starts_with("TextDuration=")) << "the text --HELP, not the help: " << dashes.Out;
}

}  // namespace
