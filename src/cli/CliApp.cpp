#include "cli/CliApp.h"

#include "cli/CommandLine.h"
#include "cli/SettingFields.h"
#include "settings/ClockConfig.h"
#include "settings/ModeConfig.h"
#include "settings/OutputConfig.h"

namespace vorel::cli {

namespace {

std::string Usage(const Command& command) {
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about
  // "literal" + std::string, wrongly.
  std::string usage(command.Name);
  for (const OptionSpec& option : command.Options) {
    usage.append(" [").append(option.Name);
    if (!option.ValueName.empty()) usage.append(" ").append(option.ValueName);
    usage.append("]");
  }
  if (!command.ArgumentsUsage.empty()) usage.append(" ").append(command.ArgumentsUsage);
  return usage;
}

}  // namespace

void PrintHelp(std::span<const Command> commands, std::ostream& out) {
  out << "Usage: vorel-cli [--settings FILE] [--set NAME=VALUE]... [--clock utc|local] COMMAND [OPTIONS]"
         " [ARGUMENTS]\n"
         "\nCommands:\n";
  for (const Command& command : commands) {
    out << "  " << Usage(command) << "\n      " << command.Summary << '\n';
    for (const OptionSpec& option : command.Options) {
      out << "      " << option.Name << (option.ValueName.empty() ? "" : " ") << option.ValueName << ": "
          << option.Help << '\n';
    }
  }
  out << "\nOptions, before or after the command:\n"
         "  --settings FILE   the settings file; vorel.ini is read from the same folder.\n"
         "                    Without it: VOREL.SET in the current folder when there is one,\n"
         "                    else $XDG_CONFIG_HOME/vorel/VOREL.SET (~/.config/vorel/VOREL.SET)\n"
         "  --set NAME=VALUE  change one setting for this run, NAME as `settings` prints it;\n"
         "                    booleans take 0 or 1; texts (UTF-8) what the text dialog takes,\n"
         "                    made capitals, at most 70 characters; StartId.Wpm and StopId.Wpm\n"
         "                    6, 9, 12 or 15; StartTime HHMMSS or empty; may be given many times\n"
         "  --clock utc|local every time of day (--at, --later, StartTime, synchronisation, the\n"
         "                    output) in UTC or in the local zone for this run, over [clock] time=\n"
         "  --help            this text\n"
         "  --version         the version of Vorel\n"
         "\nExit status: 0 done, 1 the command failed, 2 a bad command line, 3 nothing runs (status).\n";
}

void LoadSettings(const Invocation& inv, const std::filesystem::path& settingsPath,
                  const std::filesystem::path& sidePath, settings::KeyerSettings& s, settings::SettingsFile& file,
                  settings::SideConfig& side) {
  file.Load(settingsPath, s);  // missing: the defaults, as at a first start; refused: said by the caller
  side.Load(sidePath);
  // Only in memory: the file keeps its own choice.
  if (inv.ClockUtc) settings::SetClockUtc(side, *inv.ClockUtc);
  settings::ApplyPortChoice(s, side);
  settings::ApplyModeChoice(s, side);
  for (const std::string& assignment : inv.Sets) ApplySetting(s, assignment);
}

int RunCli(std::span<const Command> commands, std::span<const std::string> args, std::ostream& out,
           std::ostream& err) {
  try {
    const Invocation inv = ParseCommandLine(args, commands);
    if (inv.Version) {
      out << settings::VersionText << '\n';
      return ExitOk;
    }
    if (inv.Help) {
      PrintHelp(commands, out);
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
