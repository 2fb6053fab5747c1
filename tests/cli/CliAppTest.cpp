#include "cli/CliApp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "settings/KeyerSettings.h"
#include "support/TempDir.h"

namespace vorel::cli {
namespace {

// A command that shows what it was handed.
int Report(CommandContext& c) {
  c.Out << "dot=" << c.Settings.DotLengthMs << " text1=" << c.Settings.Text(1).View()
        << " com1=" << c.Side.PortDevice("COM1") << " side=" << c.SideConfigPath.filename().string()
        << " in=" << c.SideConfigPath.parent_path().filename().string() << " args=" << c.Args.Arguments.size();
  return 7;
}

int Refuse(CommandContext& c) {
  throw UsageError("bad value for --at: '" + c.Args.Value("--at").value_or("") + "'");
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
    {.Name = "report", .Summary = "shows its context", .Options = {}, .ArgumentsUsage = "[ANY]",
     .MaxArguments = 1, .Run = Report},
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

Result Invoke(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunCli(Commands(), args, out, err);
  return {status, out.str(), err.str()};
}

TEST(RunCli, HandsTheCommandTheFileTheOverridesAndVorelIni) {
  testing_support::TempDir dir;
  const auto station = dir / "station";
  std::filesystem::create_directory(station);
  Result r = Invoke({"--settings", (station / "MY.SET").string(), "--set", "DotLengthMs=2000", "report", "--set",
                  "DotLengthMs=3000", "--set", "Texts1=CQ"});
  EXPECT_EQ(r.Status, 7) << "the command's status is the exit status";
  EXPECT_EQ(r.Out, "dot=3000 text1=CQ com1=/dev/ttyS0 side=vorel.ini in=station args=0");

  std::ofstream(station / "vorel.ini") << "[ports]\nCOM1=/dev/ttyUSB0\n";
  r = Invoke({"report", "--settings", (station / "MY.SET").string(), "X"});
  EXPECT_EQ(r.Out, "dot=1000 text1= com1=/dev/ttyUSB0 side=vorel.ini in=station args=1");
  EXPECT_TRUE(r.Err.empty());
}

TEST(RunCli, UsageErrorsGoToStderrWithStatus2) {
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
  for (const char* text : {"report [ANY]", "shows its context", "refuse [--at TIME]", "--at TIME: a time",
                           "--settings FILE", "--set NAME=VALUE", "--version"}) {
    EXPECT_NE(help.Out.find(text), std::string::npos) << text;
  }
  const Result version = Invoke({"report", "--version"});
  EXPECT_EQ(version.Status, ExitOk);
  EXPECT_EQ(version.Out, std::string(settings::VersionText) + "\n");
}

}  // namespace
}  // namespace vorel::cli
