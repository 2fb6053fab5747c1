/*
 * Checks how ParseCommandLine() sorts arguments into an Invocation, or throws UsageError, without
 * running a command or reading a settings file. The two commands differ on purpose: alpha takes a
 * flag and one argument, beta neither, and both know --at. That lets the tests tell an option
 * unknown everywhere from one that belongs to another command.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::cli {
namespace {

// Fills the Run field of the table; parsing alone does not call it.
int Nothing(CommandContext&) { return ExitOk; }

// An option with an empty value name, like --flag, is a switch; one with a name, like TIME, takes
// the next argument as its value.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {.Name = "alpha",
       .Summary = "",
       .Options = {{"--flag", "", ""}, {"--at", "TIME", ""}},
       .ArgumentsUsage = "[TEXT]",
       .MaxArguments = 1,
       .Run = Nothing},
      {.Name = "beta", .Summary = "", .Options = {{"--at", "TIME", ""}}, .ArgumentsUsage = "", .MaxArguments = 0,
       .Run = Nothing},
  };
  return commands;
}

Invocation Parse(std::vector<std::string> args) { return ParseCommandLine(args, Commands()); }

TEST(ParseCommandLine, SharedOptionsStandBeforeOrAfterTheCommand) {
  // Three orders with one expected result. In the last, --at comes before any command is known,
  // yet 12:00 must be taken as its value and not as the command.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--settings", "X.SET", "--set", "A=1", "alpha", "--flag", "--at", "12:00", "--set", "B=2", "CQ"},
           {"alpha", "CQ", "--at", "12:00", "--set", "A=1", "--flag", "--settings", "X.SET", "--set", "B=2"},
           {"--at", "12:00", "--flag", "--set", "A=1", "--set", "B=2", "--settings", "X.SET", "alpha", "CQ"},
       }) {
    const Invocation inv = Parse(args);
    EXPECT_EQ(inv.CommandName, "alpha");
    EXPECT_EQ(inv.SettingsPath, "X.SET");
    EXPECT_EQ(inv.Sets, (std::vector<std::string>{"A=1", "B=2"}));
    EXPECT_TRUE(inv.Has("--flag"));
    EXPECT_EQ(inv.Value("--at"), "12:00");
    // A switch that was given has an empty value, while an option not given has none at all.
    EXPECT_EQ(inv.Value("--flag"), "");
    EXPECT_EQ(inv.Value("--missing"), std::nullopt);
    EXPECT_EQ(inv.Arguments, std::vector<std::string>{"CQ"});
  }
}

TEST(ParseCommandLine, AnOptionGivenTwiceKeepsEveryValueInOrder) {
  const Invocation inv = Parse({"beta", "--at", "12:00", "--at", "13:00", "--at", "12:00"});
  EXPECT_EQ(inv.Value("--at"), "12:00") << "the last";
  EXPECT_EQ(inv.Values("--at"), (std::vector<std::string>{"12:00", "13:00", "12:00"}));
  // Asking for an option that beta does not have gives an empty list, not an error.
  EXPECT_TRUE(inv.Values("--flag").empty());
}

TEST(ParseCommandLine, DefaultsAndSharedFlags) {
  const Invocation plain = Parse({"beta"});
  EXPECT_EQ(plain.SettingsPath, std::nullopt) << "without --settings the settings folder rule decides";
  EXPECT_TRUE(plain.Sets.empty());
  EXPECT_FALSE(plain.Help || plain.Version);

  EXPECT_TRUE(Parse({"--help"}).Help);
  EXPECT_TRUE(Parse({"beta", "-h"}).Help);
  EXPECT_TRUE(Parse({"--version"}).Version);
  // An empty command line parses without an error; it is left to the caller to object to the
  // missing command.
  EXPECT_TRUE(Parse({}).CommandName.empty());
  EXPECT_EQ(Parse({"--set", "--settings=odd", "beta"}).Sets, std::vector<std::string>{"--settings=odd"})
      << "a value is taken as it is";
}

TEST(ParseCommandLine, ClockIsASharedOptionForOneRun) {
  EXPECT_EQ(Parse({"beta"}).ClockUtc, std::nullopt) << "without it vorel.ini decides";
  EXPECT_EQ(Parse({"--clock", "utc", "beta"}).ClockUtc, true);
  EXPECT_EQ(Parse({"alpha", "--clock", "local"}).ClockUtc, false);
  EXPECT_EQ(Parse({"beta", "--clock", "local", "--clock", "utc"}).ClockUtc, true) << "the last one given";
}

TEST(ParseCommandLine, ErrorsNameTheBadArgument) {
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  // --flag gets three answers: alpha accepts it, beta says it has no such option, and without a
  // command it needs one. Only --bogus, which neither command lists, is unknown.
  const Case cases[] = {
      {{"gamma"}, "unknown command 'gamma'"},
      {{"alpha", "--bogus"}, "unknown option '--bogus'"},
      {{"beta", "--flag"}, "beta has no option '--flag'"},
      {{"--flag"}, "option '--flag' needs a command"},
      {{"alpha", "--at"}, "option '--at' needs a value"},
      {{"alpha", "--settings"}, "option '--settings' needs a value"},
      {{"alpha", "--set"}, "option '--set' needs a value"},
      {{"alpha", "ONE", "TWO"}, "unexpected argument 'TWO' for alpha"},
      {{"beta", "ONE"}, "unexpected argument 'ONE' for beta"},
      {{"beta", "--clock"}, "option '--clock' needs a value"},
      {{"beta", "--clock", "UTC+1"}, "--clock takes utc or local, not 'UTC+1'"},
      {{"--clock", "gmt", "beta"}, "--clock takes utc or local, not 'gmt'"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.Args);
      // Reached only when Parse() did not throw. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted " << c.Message;
    } catch (const UsageError& e) {
      // Looks for the message as a part of the text, so words around it do not matter.
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vorel::cli
