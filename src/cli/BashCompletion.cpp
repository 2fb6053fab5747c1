/*
 * Builds a bash script that completes the vorel-cli command line, so that the suggestions come
 * from the same tables the program parses with. Helpers first gather the setting names, the mode
 * words and the options that take a value; BashCompletion then pastes these between fixed pieces
 * of shell text. In the script, an option waiting for its value is answered first. Otherwise the
 * words before the cursor are scanned for the command, which decides what is offered.
 */
#include "cli/BashCompletion.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/SettingFields.h"
#include "settings/ModeConfig.h"

namespace vorel::cli {

namespace {

constexpr std::string_view SharedOptions = "--settings --set --clock --mode --help --version";
// Each of these must also stand in SharedOptions. An option missing here would have its value
// taken for the command by the script's scan.
constexpr std::string_view SharedWithValue = "--settings --set --clock --mode";

// The NAMEs of --set, as `settings` prints them.
std::string SettingNames() {
  std::ostringstream printed;
  PrintSettings(settings::KeyerSettings{}, printed);
  std::istringstream lines(printed.str());
  std::string names;
  for (std::string line; std::getline(lines, line);) {
    // A line such as "NAME=value" gives NAME; a line without '=' would be kept whole, since find
    // then returns npos.
    names.append(names.empty() ? "" : " ").append(line.substr(0, line.find('=')));
  }
  return names;
}

// The words of --mode.
std::string ModeWords() {
  std::string words;
  for (const std::string& word : settings::ModeChoiceList()) words.append(words.empty() ? "" : " ").append(word);
  return words;
}

// The options of every command that take a value, once each, and those of them that take a FILE.
struct ValueOptions {
  std::string All;
  std::string Files;
};

// The sets drop an option that several commands share. They hold views into the table, which must
// outlive them.
ValueOptions OptionsWithValues(std::span<const Command> commands) {
  std::set<std::string_view> all, files;
  for (const Command& command : commands) {
    for (const CommandOption& option : command.Options) {
      if (option.ValueName.empty()) continue;
      all.insert(option.Name);
      if (option.ValueName == "FILE") files.insert(option.Name);
    }
  }
  // Both lists start with shared options, so neither case pattern can come out empty.
  ValueOptions v{std::string(SharedWithValue), "--settings"};
  for (std::string_view name : all) v.All.append("|").append(name);
  for (std::string_view name : files) v.Files.append("|").append(name);
  // Turns the list into a case pattern: "--settings --set" becomes "--settings|--set".
  std::ranges::replace(v.All, ' ', '|');
  return v;
}

}  // namespace

std::string BashCompletion(std::span<const Command> commands) {
  std::string names;
  for (const std::span<const Command> table : {commands, BuiltinCommands()}) {
    for (const Command& command : table) names.append(names.empty() ? "" : " ").append(command.Name);
  }
  const ValueOptions values = OptionsWithValues(commands);

  std::ostringstream s;
  // The first matching arm wins, so the arms for files, --clock, --mode and --set must precede the
  // one with all value options, which holds them too and offers nothing. The later scan steps over
  // values: in "--set NAME = VALUE" the option's arm skips NAME and the "=" arm skips VALUE,
  // leaving neither to pass for the command.
  s << "# bash completion of vorel-cli, as `vorel-cli completion bash` prints it\n"
       "_vorel_cli() {\n"
       "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} option\n"
       "  COMPREPLY=()\n"
       "  # bash splits --settings=FILE into three words\n"
       "  local joined=\n"
       "  if [[ $cur == = ]]; then option=$prev; cur=; joined=1\n"
       "  elif [[ $prev == = ]]; then option=${COMP_WORDS[COMP_CWORD-2]}; joined=1\n"
       "  else option=$prev; fi\n"
       "  case $option in\n"
       "    "
    << values.Files
    << ")\n"
       "      compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
       "    --clock) COMPREPLY=($(compgen -W 'utc local' -- \"$cur\")); return ;;\n"
       "    --mode) COMPREPLY=($(compgen -W '"
    << ModeWords()
    << "' -- \"$cur\")); return ;;\n"
       "    --set)\n"
       "      compopt -o nospace 2>/dev/null\n"
       "      COMPREPLY=($(compgen -S = -W '"
    << SettingNames()
    << "' -- \"$cur\")); return ;;\n"
       "    "
    << values.All
    << ") return ;;\n"
       "  esac\n"
       "  # the VALUE of --set NAME=VALUE\n"
       "  [[ $joined ]] && return\n"
       "  local i command= ended= arguments=0\n"
       "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
       "    case ${COMP_WORDS[i]} in\n"
       "      --) ended=1; break ;;\n"
       "      "
    << values.All
    << ")\n"
       "        ((i++))\n"
       "        if [[ ${COMP_WORDS[i]} == = ]]; then ((i++)); fi ;;\n"
       "      =) ((i++)) ;;\n"
       "      -*) ;;\n"
       "      *) if [[ $command ]]; then ((arguments++)); else command=${COMP_WORDS[i]}; fi ;;\n"
       "    esac\n"
       "  done\n"
       "  local options words\n"
       "  case $command in\n"
       "    '') words='"
    << names << "' ;;\n";
  // Only the given commands get their options here; the built-in two have arms of their own below,
  // which offer words until one argument is present.
  for (const Command& command : commands) {
    s << "    " << command.Name << ") options='";
    for (const CommandOption& option : command.Options) s << option.Name << ' ';
    s << "' ;;\n";
  }
  // Their one argument, once.
  s << "    " << HelpCommandName << ") ((arguments)) || words='" << names << "' ;;\n"
    << "    " << CompletionCommandName << ") ((arguments)) || words=bash ;;\n"
    << "  esac\n"
       "  if [[ $cur == -* && ! $ended ]]; then\n"
       "    COMPREPLY=($(compgen -W \"$options "
    << SharedOptions
    << "\" -- \"$cur\"))\n"
       "  else\n"
       "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
       "  fi\n"
       "}\n"
       "complete -F _vorel_cli vorel-cli\n";
  return s.str();
}

}  // namespace vorel::cli
