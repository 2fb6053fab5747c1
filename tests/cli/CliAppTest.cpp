/*
 * Runs RunCli inside the test process on a small command table, with string streams standing in
 * for standard output and error. The table's commands print the context they were handed or throw,
 * so a test reads from the output how the settings file, vorel.ini and the command line were
 * layered. Invoke() is the common path and returns status and both texts together. Tests that need
 * files write them to a temporary folder first, and several read them back afterwards to see that
 * a run left them alone. The completion test alone goes further and lets a real bash run the
 * generated script.
 */
#include "cli/CliApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "digital/DigitalMode.h"
#include "settings/ClockConfig.h"
#include "settings/KeyerSettings.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace vorel::cli {
namespace {

// A command that shows what it was handed.
int Report(CommandContext& c) {
  c.Out << "dot=" << c.Settings.DotLengthMs << " text1=" << c.Settings.Text(1).View()
        << " com1=" << c.Side.PortDevice("COM1") << " side=" << c.SideConfigPath.filename().string()
        << " in=" << c.SideConfigPath.parent_path().filename().string() << " args=" << c.Args.Arguments.size()
        << " utc=" << settings::ClockIsUtc(c.Side);
  // Neither success nor ExitUsage, so a test that sees 7 knows that the command ran and that its
  // status was passed on.
  return 7;
}

// A command that reads the files again, as a run does on SIGHUP, and shows both readings.
int Reread(CommandContext& c) {
  // Fresh objects, so that a value can only get into the second reading through LoadSettings() and
  // not be left over from the first.
  settings::KeyerSettings again;
  settings::SettingsFile file;
  settings::SideConfig side;
  LoadSettings(c.Args, c.SettingsPath, c.SideConfigPath, again, file, side);
  // The command's own reading is printed first, the new one second, in the same form. When the
  // layers agree, the output is one text twice over.
  for (const auto& [s, config] : {std::pair{&c.Settings, &c.Side}, std::pair{&again, &side}}) {
    // The variant is a std::uint8_t, which a stream would print as a character; as an int it
    // prints as a number.
    c.Out << "fskcw=" << s->Fskcw() << " dfcw=" << s->DfcwMode << " variant=" << int{s->ModeVariant}
          << " digital=" << (s->Digital ? digital::ModeWord(s->Digital->Mode) : "-") << " dot=" << s->DotLengthMs
          << " utc=" << settings::ClockIsUtc(*config) << ";";
  }
  return 0;
}

// Throws the way a command does on a bad option value, to show what RunCli makes of a UsageError
// from inside a command. Tests also use it to prove that a command was not run.
int Refuse(CommandContext& c) {
  throw UsageError("bad value for --at: '" + c.Args.Value("--at").value_or("") + "'");
}

// Only refuse has an option of its own and only report takes an argument. The help and completion
// tests rely on these differences to tell one command's text from another's.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
    {.Name = "report", .Summary = "shows its context", .Options = {}, .ArgumentsUsage = "[ANY]",
     .MaxArguments = 1, .Run = Report},
    {.Name = "reread", .Summary = "reads the files again", .Options = {}, .ArgumentsUsage = "",
     .MaxArguments = 0, .Run = Reread},
    {.Name = "refuse", .Summary = "refuses its option", .Options = {{"--at", "TIME", "a time"}},
     .ArgumentsUsage = "", .MaxArguments = 0, .Run = Refuse},
  };
  return commands;
}

struct Result {
  int Status;
  std::string Out;
  std::string Err;
};

// The list starts after the program's name: its first element is already an option or a command.
Result Invoke(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunCli(Commands(), args, out, err);
  return {status, out.str(), err.str()};
}

TEST(RunCli, HandsTheCommandTheFileTheOverridesAndVorelIni) {
  testing_support::TempDir dir;
  const auto station = dir / "station";
  std::filesystem::create_directory(station);
  // Neither MY.SET nor vorel.ini exists yet, so what --set does not name is a default. DotLengthMs
  // is set on both sides of the command, and the later value, 3000, wins.
  Result r = Invoke({"--settings", (station / "MY.SET").string(), "--set", "DotLengthMs=2000", "report", "--set",
                  "DotLengthMs=3000", "--set", "Texts1=CQ"});
  EXPECT_EQ(r.Status, 7) << "the command's status is the exit status";
  EXPECT_EQ(r.Out, "dot=3000 text1=CQ com1=/dev/ttyS0 side=vorel.ini in=station args=0 utc=0");

  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next run reads it.
  std::ofstream(station / "vorel.ini") << "[ports]\nCOM1=/dev/ttyUSB0\n";
  r = Invoke({"report", "--settings", (station / "MY.SET").string(), "X"});
  // The dot length is back at 1000 and text 1 is empty: the overrides of the first run were not
  // saved. The X counts as the one argument.
  EXPECT_EQ(r.Out, "dot=1000 text1= com1=/dev/ttyUSB0 side=vorel.ini in=station args=1 utc=0");
  EXPECT_TRUE(r.Err.empty());
}

// --clock decides for this run over vorel.ini's [clock] time=, which stays as written.
TEST(RunCli, ClockOverridesVorelIniForOneRun) {
  testing_support::TempDir dir;
  const std::string set = (dir / "VOREL.SET").string();
  struct Case {
    const char* Ini;  // nullptr: no vorel.ini
    std::vector<std::string> Clock;
    bool Utc;
  };
  const Case cases[] = {
      {nullptr, {}, false},
      {nullptr, {"--clock", "utc"}, true},
      {"[clock]\ntime=utc\n", {}, true},
      {"[clock]\ntime=utc\n", {"--clock", "local"}, false},
      {"[clock]\ntime=local\n", {"--clock", "utc"}, true},
  };
  for (const Case& c : cases) {
    // Removed before each case, so that a case without a file does not find the one before it;
    // removing a missing file is no error.
    std::filesystem::remove(dir / "vorel.ini");
    if (c.Ini != nullptr) std::ofstream(dir / "vorel.ini") << c.Ini;
    std::vector<std::string> args{"report", "--settings", set};
    args.insert(args.end(), c.Clock.begin(), c.Clock.end());
    const Result r = Invoke(args);
    // Report() prints utc last, so the end of the output is enough to look at.
    EXPECT_TRUE(r.Out.ends_with(c.Utc ? " utc=1" : " utc=0")) << (c.Ini ? c.Ini : "no file") << r.Out;
    std::ifstream written(dir / "vorel.ini");
    // A missing file reads as empty text, which is also what the cases without vorel.ini expect.
    const std::string kept{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    EXPECT_EQ(kept, c.Ini ? c.Ini : "");
  }
}

// Reading the files again gives what the command started with: vorel.ini's
// mode, the command line's --clock and --set on top.
TEST(RunCli, SettingsReadAgainAreLayeredAsAtTheStart) {
  testing_support::TempDir dir;
  std::ofstream(dir / "vorel.ini") << "[mode]\nfskcw=1\n";
  const Result r = Invoke({"reread", "--settings", (dir / "VOREL.SET").string(), "--clock", "utc", "--set",
                           "DotLengthMs=3000"});
  // Each layer shows in a field of its own: fskcw=1 comes from vorel.ini, dot=3000 from --set and
  // utc=1 from --clock. A second reading that dropped a layer would differ there.
  EXPECT_EQ(r.Out,
            "fskcw=1 dfcw=0 variant=3 digital=- dot=3000 utc=1;fskcw=1 dfcw=0 variant=3 digital=- dot=3000 utc=1;")
      << r.Err;
}

// --mode chooses for this run over VOREL.SET and vorel.ini, which stay as
// written; a reading of the files again (SIGHUP) chooses the same.
TEST(RunCli, ModeChoosesForOneRun) {
  testing_support::TempDir dir;
  const std::string set = (dir / "VOREL.SET").string();
  const std::string digitalIni = "[mode]\ndigital=1\n[digital]\nmode=fst4w-300\ncall=G4ABC\ngrid=IO91\ndbm=37\n";
  // FileDfcw and FileVariant are saved to VOREL.SET, Ini becomes vorel.ini, and Reading is the
  // part of Reread's output that the mode can change.
  struct Case {
    std::string Ini;
    bool FileDfcw;
    std::uint8_t FileVariant;
    std::vector<std::string> Mode;
    std::string Reading;
  };
  // A mode the file already has keeps its variant. Switching may replace it: variant 2 becomes 1
  // when dfcw is chosen over a file without it, and 0 becomes 3 when qrss is chosen over a DFCW
  // file. A digital mode leaves both file fields as they are, and qrss turns off a digital or
  // fskcw choice made in vorel.ini.
  const Case cases[] = {
      {"", false, 2, {}, "fskcw=0 dfcw=0 variant=2 digital=-"},
      {"", false, 2, {"--mode", "qrss"}, "fskcw=0 dfcw=0 variant=2 digital=-"},
      {"", false, 2, {"--mode", "fskcw"}, "fskcw=1 dfcw=0 variant=2 digital=-"},
      {"", false, 2, {"--mode", "DFCW"}, "fskcw=0 dfcw=1 variant=1 digital=-"},
      {"", true, 0, {"--mode", "dfcw"}, "fskcw=0 dfcw=1 variant=0 digital=-"},
      {"", true, 0, {"--mode", "qrss"}, "fskcw=0 dfcw=0 variant=3 digital=-"},
      {"[mode]\nfskcw=1\n", false, 3, {"--mode", "qrss"}, "fskcw=0 dfcw=0 variant=3 digital=-"},
      {"", true, 2, {"--mode", "wspr-2"}, "fskcw=0 dfcw=1 variant=2 digital=wspr-2"},
      {"", false, 3, {"--mode=FST4W-1800"}, "fskcw=0 dfcw=0 variant=3 digital=fst4w-1800"},
      {digitalIni, false, 3, {}, "fskcw=0 dfcw=0 variant=3 digital=fst4w-300"},
      {digitalIni, false, 3, {"--mode", "fst4w-120"}, "fskcw=0 dfcw=0 variant=3 digital=fst4w-120"},
      {digitalIni, false, 3, {"--mode", "qrss"}, "fskcw=0 dfcw=0 variant=3 digital=-"},
      {digitalIni, true, 1, {"--mode", "dfcw"}, "fskcw=0 dfcw=1 variant=1 digital=-"},
  };
  for (const Case& c : cases) {
    settings::KeyerSettings file;
    file.DfcwMode = c.FileDfcw;
    file.ModeVariant = c.FileVariant;
    settings::SettingsFile image;
    std::error_code error;
    // Both files are written anew for each case, so nothing carries over from the one before.
    // Without a saved VOREL.SET the checks below would mean nothing, hence the ASSERT.
    ASSERT_TRUE(image.Save(set, file, error)) << error.message();
    std::ofstream(dir / "vorel.ini", std::ios::trunc) << c.Ini;
    std::vector<std::string> args{"reread", "--settings", set};
    args.insert(args.end(), c.Mode.begin(), c.Mode.end());
    const Result r = Invoke(args);
    const std::string name = c.Ini + (c.Mode.empty() ? "" : c.Mode.back());
    const std::string reading = c.Reading + " dot=1000 utc=0;";
    // The same text twice: the reading at the start and the one Reread makes must choose the same
    // mode.
    EXPECT_EQ(r.Out, reading + reading) << name << r.Err;
    EXPECT_EQ(testing_support::ReadFile(dir / "vorel.ini"), c.Ini) << name;
    settings::KeyerSettings kept;
    // Loaded without vorel.ini or a command line on top, so it shows what is in VOREL.SET itself.
    image.Load(set, kept);
    EXPECT_EQ(kept.DfcwMode, c.FileDfcw) << name;
    EXPECT_EQ(kept.ModeVariant, c.FileVariant) << name;
  }
}

TEST(RunCli, UsageErrorsGoToStderrWithStatus2) {
  // The four ways to fail: no command, an unknown command, a setting that does not exist, and a
  // value refused by the command itself.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"nope"}, {"report", "--set", "Nope=1"}, {"refuse", "--at", "25:00"}}) {
    const Result r = Invoke(args);
    EXPECT_EQ(r.Status, ExitUsage);
    EXPECT_TRUE(r.Out.empty());
    EXPECT_TRUE(r.Err.starts_with("vorel-cli: ")) << r.Err;
  }
  EXPECT_EQ(Invoke({"refuse", "--at", "25:00"}).Err, "vorel-cli: bad value for --at: '25:00'\n");
}

TEST(RunCli, HelpListsEveryCommandAndVersionIsTheProgramsVersion) {
  const Result help = Invoke({"--help"});
  EXPECT_EQ(help.Status, ExitOk);
  // The trailing spaces belong to the check: an option's usage is set apart from its description,
  // and the description ends the line.
  for (const char* text : {"report [ANY]", "shows its context", "refuse [--at TIME]", "--at TIME  ", "  a time\n",
                           "--settings FILE", "--set NAME=VALUE", "--clock utc|local", "--mode MODE", "fst4w-1800",
                           "--version"}) {
    EXPECT_NE(help.Out.find(text), std::string::npos) << text;
  }
  // The version is printed instead of running the command, which would have returned 7 and shown
  // its context.
  const Result version = Invoke({"report", "--version"});
  EXPECT_EQ(version.Status, ExitOk);
  EXPECT_EQ(version.Out, "vorel-cli " + std::string(settings::VersionText) + "\n");
}

// One command's help: its usage and options, none of another command's, the
// same whichever way it is asked for, and nothing run.
TEST(RunCli, HelpOfOneCommandShowsThatCommandOnly) {
  const Result whole = Invoke({"--help"});
  // With --at 25:00 on the line, a refuse that really ran would throw and end in ExitUsage; ExitOk
  // shows that help came first.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"refuse", "--help"}, {"help", "refuse"}, {"--help", "refuse", "--at", "25:00"}, {"refuse", "-h"}}) {
    const Result r = Invoke(args);
    EXPECT_EQ(r.Status, ExitOk) << args.front();
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(r.Out.starts_with("Usage: vorel-cli ")) << r.Out;
    for (const char* text : {"refuse [--at TIME]\n", "refuses its option", "--at TIME  ", "  a time\n", "Exit status"}) {
      EXPECT_NE(r.Out.find(text), std::string::npos) << text << "\n" << r.Out;
    }
    for (const char* other : {"report", "reread", "shows its context"}) {
      EXPECT_EQ(r.Out.find(other), std::string::npos) << other << "\n" << r.Out;
    }
    // A bound on the length as well, against text of the whole help that names no other command.
    EXPECT_LT(r.Out.size(), whole.Out.size() / 2);
  }
  EXPECT_EQ(Invoke({"help"}).Out, whole.Out);
  const Result unknown = Invoke({"help", "nope"});
  EXPECT_EQ(unknown.Status, ExitUsage);
  EXPECT_EQ(unknown.Err, "vorel-cli: unknown command 'nope' (see --help)\n");
}

// Every command of the table completes after the program, each one's options
// after it: the script as bash runs it, the words as bash splits them.
TEST(RunCli, TheBashCompletionCompletesTheTablesCommandsAndOptions) {
  testing_support::TempDir dir;
  const Result script = Invoke({"completion", "bash"});
  ASSERT_EQ(script.Status, ExitOk) << script.Err;
  std::ofstream(dir / "completion.bash") << script.Out;
  // Empty, because only its name is wanted: it is what the file name completion of --settings
  // finds for "vor".
  std::ofstream(dir / "vorel.ini") << "";
  struct Case {
    std::vector<std::string> Words;  // the last one is completed
    std::string Replies;
  };
  // Bash splits words at '=', so --clock=l arrives as three words: --clock, = and l. A free value
  // such as a TIME gets no replies, and neither does a word after two dashes. Each reply ends in a
  // space, which comes from the printf format below.
  const Case cases[] = {
      {{""}, "report reread refuse help completion "},
      {{"re"}, "report reread refuse "},
      {{"refuse", "--a"}, "--at "},
      {{"report", "--a"}, ""},
      {{"refuse", "--at", ""}, ""},
      {{"--sett"}, "--settings "},
      {{"refuse", "--se"}, "--settings --set "},
      {{"--clock", ""}, "utc local "},
      {{"--clock", "=", "l"}, "local "},
      {{"--mode", "fst4w-1"}, "fst4w-120 fst4w-1800 "},
      {{"--mode", "=", "q"}, "qrss "},
      {{"--mode", "wspr-2", "ref"}, "refuse "},
      {{"--set", "DotL"}, "DotLengthMs= "},
      {{"--set", "=", "DotL"}, "DotLengthMs= "},
      {{"--set", "DotLengthMs", "=", ""}, ""},
      {{"--settings", "=", (dir / "vor").string()}, (dir / "vorel.ini").string() + " "},
      {{"--settings", (dir / "vor").string()}, (dir / "vorel.ini").string() + " "},
      {{"--settings", "x", "--set", "A", "=", "1", "ref"}, "refuse "},
      {{"--at", "=", "1", "ref"}, "refuse "},
      {{"help", "rer"}, "reread "},
      {{"help", "reread", ""}, ""},
      {{"completion", "bash", ""}, ""},
      {{"completion", ""}, "bash "},
      {{"report", "--", "-"}, ""},
  };
  for (const Case& c : cases) {
    // Single quotes keep an empty word as an array element of its own.
    std::string words = "vorel-cli";
    for (const std::string& w : c.Words) words += " '" + w + "'";
    // The script does by hand what bash does on a Tab: it fills COMP_WORDS, points COMP_CWORD at
    // the word to complete, calls the function and reads COMPREPLY. The program's name is element
    // 0, so for the two words refuse and --a the index is 2, equal to the number of words.
    std::ofstream(dir / "complete.sh") << "source '" << (dir / "completion.bash").string() << "'\nCOMP_WORDS=("
                                       << words << ")\nCOMP_CWORD=" << c.Words.size()
                                       << "\n_vorel_cli\nprintf '%s ' \"${COMPREPLY[@]}\"\n";
    const std::string run = "bash '" + (dir / "complete.sh").string() + "' > '" + (dir / "replies").string() + "'";
    ASSERT_EQ(std::system(run.c_str()), 0) << words;
    std::string replies = testing_support::ReadFile(dir / "replies");
    if (replies == " ") replies.clear();  // printf of no reply
    EXPECT_EQ(replies, c.Replies) << words;
  }
}

}  // namespace
}  // namespace vorel::cli
