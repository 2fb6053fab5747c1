/*
 * Turns the argument list into an Invocation in one left-to-right pass and then settles which
 * command it belongs to. Options are checked in two stages: during the pass an option only has to
 * be declared by some command in the table, and once the first positional has named the command,
 * each collected option must be one of that command's own. Between the stages TakeBuiltin takes
 * help and completion out of the positionals. Whatever is wrong with the line leaves as a thrown
 * UsageError, so a returned Invocation has passed these checks.
 */
#include "cli/CommandLine.h"

#include <algorithm>

namespace vorel::cli {

namespace {

// The option of that name as any command declares it: options are parsed before the
// command is known, so their arity comes from whichever command declares them.
const CommandOption* FindOption(std::span<const Command> commands, std::string_view name) {
  // The first declaration in table order wins, so commands that share an option name must agree on
  // whether it takes a value. The pointer leads into the table and is good only as long as the
  // table is.
  for (const Command& command : commands) {
    for (const CommandOption& option : command.Options) {
      if (option.Name == name) return &option;
    }
  }
  return nullptr;
}

bool Declares(const Command& command, std::string_view option) {
  return std::ranges::any_of(command.Options, [option](const CommandOption& o) { return o.Name == option; });
}

// "--name=value" split in two; any other argument stays whole with no value.
struct Split {
  std::string Name;
  std::optional<std::string> Value;
};

// Cuts at the first '=', so --set=NAME=VALUE gives --set and NAME=VALUE. A joined but empty value,
// as in --set=, is still a value and not nullopt.
Split SplitOption(const std::string& arg) {
  const std::size_t equals = arg.find('=');
  if (!arg.starts_with("--") || equals == std::string::npos) return {arg, std::nullopt};
  return {arg.substr(0, equals), arg.substr(equals + 1)};
}

// Takes the built-in command out of the positionals: completion, which is
// then the whole invocation (true), or help [COMMAND], which is --help said
// as a command (help --help is help's own).
bool TakeBuiltin(Invocation& inv, std::vector<std::string>& positionals) {
  if (positionals.empty()) return false;
  // With --help given, completion stays among the positionals, so that the command lookup finds it
  // and its help is shown.
  if (!inv.Help && positionals.front() == CompletionCommandName) {
    if (positionals.size() != 2 || positionals[1] != "bash") throw UsageError("completion takes one argument: bash");
    // Options holds only what commands declare; shared options such as --settings are kept
    // elsewhere and do not trip this.
    if (!inv.Options.empty()) throw UsageError("completion has no option '" + inv.Options.begin()->first + "'");
    inv.Completion = true;
    return true;
  }
  // A plain help leaves no positional behind, and help duration leaves duration as the command to
  // explain.
  if (positionals.front() == HelpCommandName && !(inv.Help && positionals.size() == 1)) {
    positionals.erase(positionals.begin());
    inv.Help = true;
    if (positionals.size() > 1) throw UsageError("unexpected argument '" + positionals[1] + "' for help");
  }
  return false;
}

}  // namespace

std::optional<std::string> Invocation::Value(std::string_view option) const {
  // A flag is stored as an empty string, so it gives a present but empty value here, not nullopt.
  const auto it = Options.find(option);
  if (it == Options.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Invocation::Values(std::string_view option) const {
  const auto it = AllValues.find(option);
  return it == AllValues.end() ? std::vector<std::string>{} : it->second;
}

const Command* FindCommand(std::span<const Command> commands, std::string_view name) {
  const auto it = std::ranges::find(commands, name, &Command::Name);
  return it == commands.end() ? nullptr : &*it;
}

std::span<const Command> BuiltinCommands() {
  // Static because the returned span refers to it after the call. Run is null in both entries, so
  // they must not be run through it.
  static const std::vector<Command> builtins = {
      {.Name = HelpCommandName,
       .Summary = "this text, or one command's (as COMMAND --help)",
       .Options = {},
       .ArgumentsUsage = "[COMMAND]",
       .MaxArguments = 1,
       .Run = nullptr},
      {.Name = CompletionCommandName,
       .Summary = "the bash completion of these commands and options, as a script for bash to source",
       .Options = {},
       .ArgumentsUsage = "bash",
       .MaxArguments = 1,
       .Run = nullptr},
  };
  return builtins;
}

const Command* FindAnyCommand(std::span<const Command> commands, std::string_view name) {
  const Command* command = FindCommand(commands, name);
  return command != nullptr ? command : FindCommand(BuiltinCommands(), name);
}

Invocation ParseCommandLine(std::span<const std::string> args, std::span<const Command> commands) {
  Invocation inv;
  std::vector<std::string> positionals;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (optionsEnded) {
      positionals.push_back(args[i]);
      continue;
    }
    // Named, not bound: clang 14 cannot capture structured bindings.
    const Split split = SplitOption(args[i]);
    const std::string& arg = split.Name;
    const std::optional<std::string>& attached = split.Value;
    // Call it once per option at most: without a joined value it takes the next argument by
    // advancing the loop's own index, whatever that argument looks like. In --set --help, the word
    // --help becomes the value.
    const auto valueOf = [&]() -> std::string {
      if (attached) return *attached;
      if (i + 1 == args.size()) throw UsageError("option '" + arg + "' needs a value");
      return args[++i];
    };
    const auto noValue = [&] {
      if (attached) throw UsageError("option '" + arg + "' takes no value");
    };
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      noValue();
      inv.Help = true;
    } else if (arg == "--version") {
      noValue();
      inv.Version = true;
    } else if (arg == "--settings") {
      inv.SettingsPath = valueOf();
    } else if (arg == "--set") {
      inv.Sets.push_back(valueOf());
    } else if (arg == "--clock") {
      const std::string zone = valueOf();
      if (zone != "utc" && zone != "local") throw UsageError("--clock takes utc or local, not '" + zone + "'");
      inv.ClockUtc = zone == "utc";
    } else if (arg == "--mode") {
      const std::string word = valueOf();
      inv.Mode = settings::ParseModeChoice(word);
      if (!inv.Mode) throw UsageError("--mode takes " + settings::ModeChoiceWords() + ", not '" + word + "'");
    } else if (arg.starts_with("-") && arg.size() > 1) {
      const CommandOption* option = FindOption(commands, arg);
      if (option == nullptr) throw UsageError("unknown option '" + arg + "'");
      if (option->ValueName.empty()) noValue();
      inv.Options[arg] = option->ValueName.empty() ? std::string() : valueOf();
      inv.AllValues[arg].push_back(inv.Options[arg]);
    } else {
      // A lone "-" comes here too, since the option branch asks for more than one character.
      positionals.push_back(arg);
    }
  }
  // Has to come before the empty test: a plain help empties the positionals and then returns below
  // with Help set and no CommandName.
  if (TakeBuiltin(inv, positionals)) return inv;
  if (positionals.empty()) {
    if (!inv.Options.empty()) throw UsageError("option '" + inv.Options.begin()->first + "' needs a command");
    return inv;
  }

  inv.CommandName = positionals.front();
  // Only a help request may name a built-in command, as in help completion; otherwise the name
  // must be in the caller's table.
  const Command* command = inv.Help ? FindAnyCommand(commands, inv.CommandName) : FindCommand(commands, inv.CommandName);
  if (command == nullptr) throw UsageError("unknown command '" + inv.CommandName + "' (see --help)");
  for (const auto& [name, value] : inv.Options) {
    if (!Declares(*command, name)) throw UsageError(inv.CommandName + " has no option '" + name + "'");
  }
  inv.Arguments.assign(positionals.begin() + 1, positionals.end());
  // The index MaxArguments is that of the first surplus argument: with a limit of 1 and three
  // arguments, the second one is named.
  if (inv.Arguments.size() > command->MaxArguments) {
    throw UsageError("unexpected argument '" + inv.Arguments[command->MaxArguments] + "' for " + inv.CommandName);
  }
  return inv;
}

}  // namespace vorel::cli
