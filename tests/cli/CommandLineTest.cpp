/*
 * Feeds argument lists to ParseCommandLine and checks the Invocation that comes back, or the
 * message of the UsageError thrown instead. The table has two commands that differ on purpose:
 * alpha takes a flag, an option with a value and one argument, beta only the option with a value.
 * An argument that is right for one can therefore be wrong for the other. Most tests are tables of
 * cases run through Parse(), and no settings file or output stream is involved.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::cli {
namespace {

// Fills the table's Run member; what the tests look at is the parsed Invocation, not a command's
// result.
int Nothing(CommandContext&) { return ExitOk; }

// An option whose second field is empty is a flag and takes no value; one with a word there, such
// as TIME, needs a value.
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
  // The same request in three orders. In the last one --at and --flag come before the parser has
  // seen which command they belong to.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--settings", "X.SET", "--set", "A=1", "alpha", "--flag", "--at", "12:00", "--set", "B=2", "CQ"},
           {"alpha", "CQ", "--at", "12:00", "--set", "A=1", "--flag", "--settings", "X.SET", "--set", "B=2"},
           {"--at", "12:00", "--flag", "--set", "A=1", "--set", "B=2", "--settings", "X.SET", "alpha", "CQ"},
       }) {
    const Invocation inv = Parse(args);
    EXPECT_EQ(inv.CommandName, "alpha");
    EXPECT_EQ(inv.SettingsPath, "X.SET");
    // The order of the --set options is kept, as a later one may override an earlier one.
    EXPECT_EQ(inv.Sets, (std::vector<std::string>{"A=1", "B=2"}));
    EXPECT_TRUE(inv.Has("--flag"));
    EXPECT_EQ(inv.Value("--at"), "12:00");
    // A flag that was given has an empty value, while an option that was not given has none at
    // all.
    EXPECT_EQ(inv.Value("--flag"), "");
    EXPECT_EQ(inv.Value("--missing"), std::nullopt);
    EXPECT_EQ(inv.Arguments, std::vector<std::string>{"CQ"});
  }
}

// Each value given both ways: as the next argument and joined with '='.
TEST(ParseCommandLine, AValueMayBeJoinedToItsOptionWithEquals) {
  struct Case {
    std::vector<std::string> Args;
    std::vector<std::string> Joined;
  };
  // The last two cases are the edges: an empty value after '=' is still a value, and a value may
  // look like an option, so --at takes --flag as its text.
  const Case cases[] = {
      {{"--settings", "X.SET", "beta"}, {"--settings=X.SET", "beta"}},
      {{"--set", "Texts1=A=B", "beta"}, {"--set=Texts1=A=B", "beta"}},
      {{"--clock", "utc", "beta"}, {"--clock=utc", "beta"}},
      {{"--mode", "fst4w-300", "beta"}, {"--mode=fst4w-300", "beta"}},
      {{"alpha", "--at", "12:00"}, {"alpha", "--at=12:00"}},
      {{"alpha", "--at", ""}, {"alpha", "--at="}},
      {{"alpha", "--at", "--flag"}, {"alpha", "--at=--flag"}},
  };
  for (const Case& c : cases) {
    const Invocation apart = Parse(c.Args);
    const Invocation joined = Parse(c.Joined);
    EXPECT_EQ(joined.SettingsPath, apart.SettingsPath) << c.Joined.front();
    EXPECT_EQ(joined.Sets, apart.Sets) << c.Joined.front();
    EXPECT_EQ(joined.ClockUtc, apart.ClockUtc) << c.Joined.front();
    EXPECT_EQ(joined.Mode.has_value(), apart.Mode.has_value()) << c.Joined.front();
    // Options is compared whole, so a --flag taken for an option of its own instead of the value
    // of --at would show.
    EXPECT_EQ(joined.Options, apart.Options) << c.Joined.back();
    EXPECT_EQ(joined.CommandName, apart.CommandName);
    EXPECT_TRUE(joined.Arguments.empty());
  }
  EXPECT_EQ(Parse({"--set=Texts1=A=B", "beta"}).Sets, std::vector<std::string>{"Texts1=A=B"})
      << "split at the first '=' only";
  EXPECT_EQ(Parse({"--settings=", "beta"}).SettingsPath, "") << "an empty value is a value";
}

TEST(ParseCommandLine, AfterTwoDashesEveryArgumentIsAnArgument) {
  struct Case {
    std::vector<std::string> Args;
    std::string Command;
    std::vector<std::string> Arguments;
    bool Flag;
  };
  // The two dashes end the options but not the search for a command: in the third case alpha still
  // names the command and -E- is its argument. A second pair of dashes is an ordinary argument,
  // and a pair at the end adds nothing.
  const Case cases[] = {
      {{"alpha", "--", "--flag"}, "alpha", {"--flag"}, false},
      {{"alpha", "--flag", "--", "-"}, "alpha", {"-"}, true},
      {{"--", "alpha", "-E-"}, "alpha", {"-E-"}, false},
      {{"alpha", "--", "--"}, "alpha", {"--"}, false},
      {{"alpha", "--", "--at=1"}, "alpha", {"--at=1"}, false},
      {{"alpha", "CQ", "--"}, "alpha", {"CQ"}, false},
  };
  for (const Case& c : cases) {
    const Invocation inv = Parse(c.Args);
    EXPECT_EQ(inv.CommandName, c.Command);
    EXPECT_EQ(inv.Arguments, c.Arguments) << c.Args.back();
    EXPECT_EQ(inv.Has("--flag"), c.Flag) << c.Args.back();
    // Holds for --at=1 too: behind the dashes it is not split at '=' but stays one argument.
    EXPECT_FALSE(inv.Has("--at"));
  }
}

TEST(ParseCommandLine, HelpAsACommandIsHelpForTheCommandNamed) {
  struct Case {
    std::vector<std::string> Args;
    std::string Command;  // empty: the whole help
  };
  // The word help and the options --help and -h lead to the same result, before or after the
  // command's name. The names help and completion are not in the table, yet help can be asked for
  // both.
  const Case cases[] = {
      {{"help"}, ""},     {{"--help"}, ""},          {{"-h"}, ""},
      {{"help", "beta"}, "beta"}, {{"beta", "--help"}, "beta"}, {{"--help", "alpha"}, "alpha"},
      {{"alpha", "--at", "1", "-h"}, "alpha"}, {{"--settings", "X.SET", "help", "alpha"}, "alpha"},
      {{"help", "help"}, "help"}, {{"help", "--help"}, "help"}, {{"help", "completion"}, "completion"},
      {{"completion", "--help"}, "completion"},
  };
  for (const Case& c : cases) {
    const Invocation inv = Parse(c.Args);
    EXPECT_TRUE(inv.Help) << c.Args.front();
    EXPECT_EQ(inv.CommandName, c.Command) << c.Args.front();
  }
  EXPECT_TRUE(Parse({"completion", "bash"}).Completion);
  EXPECT_FALSE(Parse({"alpha"}).Completion);
}

TEST(ParseCommandLine, AnOptionGivenTwiceKeepsEveryValueInOrder) {
  const Invocation inv = Parse({"beta", "--at", "12:00", "--at", "13:00", "--at", "12:00"});
  EXPECT_EQ(inv.Value("--at"), "12:00") << "the last";
  // Repeated values are not merged: 12:00 is listed twice, in the places where it was given.
  EXPECT_EQ(inv.Values("--at"), (std::vector<std::string>{"12:00", "13:00", "12:00"}));
  // An option that was not given yields an empty list, not an error.
  EXPECT_TRUE(inv.Values("--flag").empty());
}

TEST(ParseCommandLine, DefaultsAndSharedFlags) {
  const Invocation plain = Parse({"beta"});
  // Not given is kept apart from given as empty: --settings= yields an empty path, no --settings
  // yields std::nullopt.
  EXPECT_EQ(plain.SettingsPath, std::nullopt) << "without --settings the settings folder rule decides";
  EXPECT_TRUE(plain.Sets.empty());
  EXPECT_FALSE(plain.Help || plain.Version);

  EXPECT_TRUE(Parse({"--help"}).Help);
  EXPECT_TRUE(Parse({"beta", "-h"}).Help);
  EXPECT_TRUE(Parse({"--version"}).Version);
  EXPECT_TRUE(Parse({}).CommandName.empty());
  // The argument after --set belongs to it even when it looks like another shared option.
  EXPECT_EQ(Parse({"--set", "--settings=odd", "beta"}).Sets, std::vector<std::string>{"--settings=odd"})
      << "a value is taken as it is";
}

TEST(ParseCommandLine, ClockIsASharedOptionForOneRun) {
  // Three states: true for utc, false for local, and no value when the option is not given, so
  // that local on the command line can still override utc in vorel.ini.
  EXPECT_EQ(Parse({"beta"}).ClockUtc, std::nullopt) << "without it vorel.ini decides";
  EXPECT_EQ(Parse({"--clock", "utc", "beta"}).ClockUtc, true);
  EXPECT_EQ(Parse({"alpha", "--clock", "local"}).ClockUtc, false);
  EXPECT_EQ(Parse({"beta", "--clock", "local", "--clock", "utc"}).ClockUtc, true) << "the last one given";
}

TEST(ParseCommandLine, ModeIsASharedOptionForOneRun) {
  using Family = settings::ModeChoice::Family;
  // Digital counts only when Kind is Family::Digital; the other cases leave it at {} and the check
  // below skips it.
  struct Case {
    std::vector<std::string> Args;
    Family Kind;
    digital::DigitalMode Digital;  // for Family::Digital
  };
  // Upper and lower case are the same, as DFCW and FST4W-300 show. Of two --mode options the last
  // one decides, even across families.
  const Case cases[] = {
      {{"--mode", "qrss", "beta"}, Family::Qrss, {}},
      {{"alpha", "--mode", "DFCW"}, Family::Dfcw, {}},
      {{"beta", "--mode=fskcw"}, Family::Fskcw, {}},
      {{"--mode", "wspr-2", "beta"}, Family::Digital, digital::DigitalMode::Wspr2},
      {{"--mode", "fst4w-120", "beta"}, Family::Digital, digital::DigitalMode::Fst4w120},
      {{"--mode", "FST4W-300", "beta"}, Family::Digital, digital::DigitalMode::Fst4w300},
      {{"--mode", "fst4w-900", "beta"}, Family::Digital, digital::DigitalMode::Fst4w900},
      {{"--mode", "qrss", "--mode", "fst4w-1800", "beta"}, Family::Digital, digital::DigitalMode::Fst4w1800},
  };
  for (const Case& c : cases) {
    const Invocation inv = Parse(c.Args);
    // Stops the test before the lines below would read an empty optional.
    ASSERT_TRUE(inv.Mode.has_value()) << c.Args[1];
    EXPECT_EQ(inv.Mode->Kind, c.Kind) << c.Args[1];
    if (c.Kind == Family::Digital) {
      EXPECT_EQ(inv.Mode->Digital, c.Digital) << c.Args[1];
    }
  }
  EXPECT_FALSE(Parse({"beta"}).Mode.has_value()) << "without it the files decide";
}

TEST(ParseCommandLine, ErrorsNameTheBadArgument) {
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  // Related mistakes get different messages: --bogus is unknown to the whole table, --flag exists
  // but not for beta, and --flag without a command needs one. A joined value is judged before the
  // command is: beta --flag is an option beta does not have, but beta --flag= takes no value.
  // After two dashes --flag is no option any more and is read as the command's name.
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
      {{"--clock=gmt", "beta"}, "--clock takes utc or local, not 'gmt'"},
      {{"beta", "--mode"}, "option '--mode' needs a value"},
      {{"beta", "--mode", "wspr"},
       "--mode takes qrss, dfcw, fskcw, wspr-2, fst4w-120, fst4w-300, fst4w-900 or fst4w-1800, not 'wspr'"},
      {{"--mode=fst4w-60", "beta"}, "not 'fst4w-60'"},
      {{"alpha", "--flag=1"}, "option '--flag' takes no value"},
      {{"--help=alpha"}, "option '--help' takes no value"},
      {{"--version=1"}, "option '--version' takes no value"},
      {{"alpha", "--bogus=1"}, "unknown option '--bogus'"},
      {{"beta", "--flag="}, "option '--flag' takes no value"},
      {{"beta", "--", "ONE"}, "unexpected argument 'ONE' for beta"},
      {{"--", "--flag"}, "unknown command '--flag'"},
      {{"help", "gamma"}, "unknown command 'gamma'"},
      {{"help", "alpha", "beta"}, "unexpected argument 'beta' for help"},
      {{"help", "beta", "--flag"}, "beta has no option '--flag'"},
      {{"completion"}, "completion takes one argument: bash"},
      {{"completion", "zsh"}, "completion takes one argument: bash"},
      {{"completion", "bash", "--flag"}, "completion has no option '--flag'"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.Args);
      // Reached only when nothing was thrown. The failure is recorded and the loop goes on, so one
      // run shows all the cases that were wrongly accepted.
      ADD_FAILURE() << "accepted " << c.Message;
    } catch (const UsageError& e) {
      // Looks for the message as a part of the text, so a case may give only its telling end, as
      // the one for fst4w-60 does.
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vorel::cli
