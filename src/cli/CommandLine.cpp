#include "cli/CommandLine.h"

#include <algorithm>

namespace vorel::cli {

namespace {

// The option of that name as any command declares it: options are parsed before the
// command is known, so their arity comes from whichever command declares them.
const CommandOption* FindOption(std::span<const Command> commands, std::string_view name) {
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

}  // namespace

std::optional<std::string> Invocation::Value(std::string_view option) const {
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

Invocation ParseCommandLine(std::span<const std::string> args, std::span<const Command> commands) {
  Invocation inv;
  std::vector<std::string> positionals;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto valueOf = [&]() -> const std::string& {
      if (i + 1 == args.size()) throw UsageError("option '" + arg + "' needs a value");
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      inv.Help = true;
    } else if (arg == "--version") {
      inv.Version = true;
    } else if (arg == "--settings") {
      inv.SettingsPath = valueOf();
    } else if (arg == "--set") {
      inv.Sets.push_back(valueOf());
    } else if (arg == "--clock") {
      const std::string& zone = valueOf();
      if (zone != "utc" && zone != "local") throw UsageError("--clock takes utc or local, not '" + zone + "'");
      inv.ClockUtc = zone == "utc";
    } else if (arg.starts_with("-") && arg.size() > 1) {
      const CommandOption* option = FindOption(commands, arg);
      if (option == nullptr) throw UsageError("unknown option '" + arg + "'");
      inv.Options[arg] = option->ValueName.empty() ? std::string() : valueOf();
      inv.AllValues[arg].push_back(inv.Options[arg]);
    } else {
      positionals.push_back(arg);
    }
  }
  if (positionals.empty()) {
    if (!inv.Options.empty()) throw UsageError("option '" + inv.Options.begin()->first + "' needs a command");
    return inv;
  }

  inv.CommandName = positionals.front();
  const Command* command = FindCommand(commands, inv.CommandName);
  if (command == nullptr) throw UsageError("unknown command '" + inv.CommandName + "' (see --help)");
  for (const auto& [name, value] : inv.Options) {
    if (!Declares(*command, name)) throw UsageError(inv.CommandName + " has no option '" + name + "'");
  }
  inv.Arguments.assign(positionals.begin() + 1, positionals.end());
  if (inv.Arguments.size() > command->MaxArguments) {
    throw UsageError("unexpected argument '" + inv.Arguments[command->MaxArguments] + "' for " + inv.CommandName);
  }
  return inv;
}

}  // namespace vorel::cli
