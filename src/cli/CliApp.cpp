#include "cli/CliApp.h"

#include "cli/BashCompletion.h"
#include "cli/CommandLine.h"
#include "cli/SettingFields.h"
#include "settings/ClockConfig.h"
#include "settings/ModeConfig.h"
#include "settings/OutputConfig.h"

namespace vorel::cli {

namespace {

// The pieces of a command's usage: its name, "[--option VALUE]" each, its arguments.
std::vector<std::string> UsageItems(const Command& command) {
  std::vector<std::string> items{std::string(command.Name)};
  for (const CommandOption& option : command.Options) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about
    // "literal" + std::string, wrongly.
    std::string item("[");
    item.append(option.Name);
    if (!option.ValueName.empty()) item.append(" ").append(option.ValueName);
    items.push_back(item.append("]"));
  }
  if (!command.ArgumentsUsage.empty()) items.emplace_back(command.ArgumentsUsage);
  return items;
}

std::string Usage(const Command& command) {
  std::string usage;
  for (const std::string& item : UsageItems(command)) usage.append(usage.empty() ? "" : " ").append(item);
  return usage;
}

constexpr std::string_view ExitStatusHelp =
    "\nExit status: 0 done; 1 the command failed (for run: what may work when tried\n"
    "again, as a busy or missing device); 2 a bad command line, or settings that\n"
    "cannot work; 3 nothing runs (status).\n";

constexpr std::size_t HelpWidth = 79;

// The words in lines of at most width (a longer word has a line of its own).
std::vector<std::string> Wrapped(std::span<const std::string> words, std::size_t width) {
  std::vector<std::string> lines(1);
  for (const std::string& word : words) {
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
    lines.back().append(lines.back().empty() ? "" : " ").append(word);
  }
  return lines;
}

// text in lines of at most width; its own line breaks are spaces.
std::vector<std::string> Wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> words;
  for (std::size_t at = text.find_first_not_of(" \n"); at != std::string_view::npos;
       at = text.find_first_not_of(" \n", at)) {
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return Wrapped(words, width);
}

// An option as help2man reads one: its name at indent, its text from column
// on (on the next line when the name reaches it), each further line at column.
void PrintOption(std::ostream& out, std::size_t indent, std::size_t column, std::string_view name,
                 std::string_view text) {
  std::string first(indent, ' ');
  first.append(name);
  if (first.size() + 2 > column) {
    out << first << '\n';
    first.clear();
  }
  first.resize(column, ' ');
  const std::vector<std::string> lines = Wrapped(text, HelpWidth - column);
  out << first << lines.front() << '\n';
  for (std::size_t i = 1; i < lines.size(); ++i) out << std::string(column, ' ') << lines[i] << '\n';
}

// The command's usage in the list of commands: [OPTIONS] for options
// that would not fit one line, listed under it anyway.
void PrintUsage(const Command& command, std::ostream& out) {
  std::string usage = Usage(command);
  if (usage.size() + 2 > HelpWidth) {
    usage.assign(command.Name).append(" [OPTIONS]");
    if (!command.ArgumentsUsage.empty()) usage.append(" ").append(command.ArgumentsUsage);
  }
  out << "  " << usage << '\n';
}

// What both helps show under a command's usage: the summary, each option.
void PrintCommandBody(const Command& command, std::ostream& out) {
  for (const std::string& line : Wrapped(command.Summary, HelpWidth - 6)) out << "      " << line << '\n';
  for (const CommandOption& option : command.Options) {
    std::string name(option.Name);
    if (!option.ValueName.empty()) name.append(" ").append(option.ValueName);
    PrintOption(out, 8, 32, name, option.Help);
  }
}

struct SharedOption {
  std::string_view Name;
  std::string_view Text;
};

constexpr SharedOption SharedOptions[] = {
    {"--settings FILE",
     "the settings file; vorel.ini is read from the same folder. Without it: VOREL.SET in the current folder "
     "when there is one, else $XDG_CONFIG_HOME/vorel/VOREL.SET (~/.config/vorel/VOREL.SET)"},
    {"--set NAME=VALUE",
     "change one setting for this run, NAME as `settings` prints it; booleans take 0 or 1; texts (UTF-8) what "
     "the text dialog takes, made capitals, at most 70 characters; StartId.Wpm and StopId.Wpm 6, 9, 12 or 15; "
     "StartTime HHMMSS or empty; may be given many times"},
    {"--clock utc|local",
     "every time of day (--at, --later, StartTime, synchronisation, the output) in UTC or in the local zone for "
     "this run, over [clock] time="},
    {"--mode MODE",
     "the mode for this run, over VOREL.SET and vorel.ini's [mode]: qrss, dfcw or fskcw (a Morse mode of the other "
     "family than the file holds takes its first variant: QRSS ratio 3, DFCW single space), or the digital beacon "
     "wspr-2, fst4w-120, fst4w-300, fst4w-900 or fst4w-1800 with vorel.ini's [digital] message"},
    {"--help", "this text"},
    {"--version", "the version of Vorel"},
    {"--", "every argument after it is an argument, also one that begins with -"},
};

}  // namespace

void PrintHelp(std::span<const Command> commands, std::ostream& out) {
  out << "Usage: vorel-cli [--settings FILE] [--set NAME=VALUE]... [--clock utc|local] [--mode MODE] COMMAND"
         " [OPTIONS] [ARGUMENTS]\n"
         "The keyer's settings, durations, simulations and transmissions without windows.\n"
         "\nCommands:\n";
  bool first = true;
  for (const std::span<const Command> table : {commands, BuiltinCommands()}) {
    for (const Command& command : table) {
      // A blank line between them: help2man makes a paragraph of each.
      out << (first ? "" : "\n");
      first = false;
      PrintUsage(command, out);
      PrintCommandBody(command, out);
    }
  }
  out << "\nOptions, before or after the command:\n";
  for (const SharedOption& option : SharedOptions) PrintOption(out, 2, 22, option.Name, option.Text);
  out << "\nA value follows its option or is joined to it with =: --settings=FILE, --set=NAME=VALUE.\n"
      << ExitStatusHelp;
}

void PrintCommandHelp(const Command& command, std::ostream& out) {
  std::vector<std::string> items = UsageItems(command);
  items.insert(items.begin(), "vorel-cli");
  const std::vector<std::string> usage = Wrapped(items, HelpWidth - 9);
  out << "Usage: " << usage.front() << '\n';
  for (std::size_t i = 1; i < usage.size(); ++i) out << "         " << usage[i] << '\n';
  PrintCommandBody(command, out);
  out << "\nThe options of every command (--settings FILE, --set NAME=VALUE,\n"
         "--clock utc|local, --mode MODE) and the other commands: vorel-cli --help\n"
      << ExitStatusHelp;
}

void LoadSettings(const Invocation& inv, const std::filesystem::path& settingsPath,
                  const std::filesystem::path& sidePath, settings::KeyerSettings& s, settings::SettingsFile& file,
                  settings::SideConfig& side) {
  file.Load(settingsPath, s);  // missing: the defaults, as at a first start; refused: said by the caller
  side.Load(sidePath);
  // Only in memory: the file keeps its own choice.
  if (inv.ClockUtc) settings::SetClockUtc(side, *inv.ClockUtc);
  if (inv.Mode) settings::ChooseMode(s, side, *inv.Mode);
  settings::ApplyPortChoice(s, side);
  settings::ApplyModeChoice(s, side);
  for (const std::string& assignment : inv.Sets) ApplySetting(s, assignment);
}

int RunCli(std::span<const Command> commands, std::span<const std::string> args, std::ostream& out,
           std::ostream& err) {
  try {
    const Invocation inv = ParseCommandLine(args, commands);
    if (inv.Version) {
      out << "vorel-cli " << settings::VersionText << '\n';
      return ExitOk;
    }
    if (inv.Help) {
      if (inv.CommandName.empty()) PrintHelp(commands, out);
      else PrintCommandHelp(*FindAnyCommand(commands, inv.CommandName), out);
      return ExitOk;
    }
    if (inv.Completion) {
      out << BashCompletion(commands);
      return ExitOk;
    }
    if (inv.CommandName.empty()) throw UsageError("no command given (see --help)");

    const service::SettingsLocation where =
        service::ChooseSettingsLocation(service::CurrentSettingsInputs(inv.SettingsPath));
    settings::KeyerSettings s;
    settings::SettingsFile file;
    // vorel.ini lives in the folder of the settings file.
    const std::filesystem::path sidePath = where.Folder / settings::SideConfigFileName;
    settings::SideConfig side;
    LoadSettings(inv, where.SettingsFile, sidePath, s, file, side);
    // A refused file (a FIFO, a device, unreadable) is worked around with the
    // defaults, and said once: the command still runs.
    for (const std::string* problem : {&file.Problem(), &side.Problem()}) {
      if (!problem->empty()) err << "vorel-cli: " << *problem << '\n';
    }

    CommandContext context{inv, s, file, where.SettingsFile, side, sidePath, out, err, where};
    return FindCommand(commands, inv.CommandName)->Run(context);
  } catch (const UsageError& e) {
    err << "vorel-cli: " << e.what() << '\n';
    return ExitUsage;
  }
}

}  // namespace vorel::cli
