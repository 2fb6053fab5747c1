#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "service/SettingsFolder.h"
#include "settings/KeyerSettings.h"
#include "settings/ModeConfig.h"
#include "settings/SettingsFile.h"
#include "settings/SideConfig.h"

namespace vorel::cli {

// Exit status of vorel-cli.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;  // the command could not do its work (a save failed, ...)
inline constexpr int ExitUsage = 2;    // a bad command, option, NAME or VALUE
inline constexpr int ExitNotRunning = 3;  // status: no transmission runs

// A bad command line: the message names the bad argument; vorel-cli prints
// it on stderr and exits with ExitUsage. Commands throw it for their own options.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An option of one command: "--write" (a flag) or "--at" with a value.
struct CommandOption {
  std::string_view Name;
  std::string_view ValueName;  // empty for a flag; else shown in --help ("HH:MM:SS")
  std::string_view Help;
};

// The command line once the shared options are taken out.
struct Invocation {
  std::string CommandName;
  std::optional<std::filesystem::path> SettingsPath;  // --settings FILE; else the settings folder's rule
  std::vector<std::string> Sets;  // NAME=VALUE, in the order given
  std::optional<bool> ClockUtc;   // --clock utc|local: over [clock] time= for this run
  std::optional<settings::ModeChoice> Mode;  // --mode MODE: over VOREL.SET and [mode] for this run
  std::map<std::string, std::string, std::less<>> Options;  // the command's own; a flag maps to ""
  // Every value of an option given more than once (--step), in order; Options keeps the last.
  std::map<std::string, std::vector<std::string>, std::less<>> AllValues;
  std::vector<std::string> Arguments;
  bool Help = false;
  bool Version = false;
  bool Completion = false;  // completion bash

  bool Has(std::string_view option) const { return Options.contains(option); }
  // The value given to an option, or nothing when it was not given.
  std::optional<std::string> Value(std::string_view option) const;
  // Every value given to an option, in order; empty when it was not given.
  std::vector<std::string> Values(std::string_view option) const;
};

// What a command is handed: the settings as defaults, the settings file and
// the --set overrides made them, the file's record image, vorel.ini beside the
// settings file, the two output streams, and where the settings file was
// found (a command that saves makes the folder first when CreateOnSave()).
struct CommandContext {
  const Invocation& Args;
  settings::KeyerSettings& Settings;
  settings::SettingsFile& File;
  const std::filesystem::path& SettingsPath;
  settings::SideConfig& Side;
  const std::filesystem::path& SideConfigPath;
  std::ostream& Out;
  std::ostream& Err;
  const service::SettingsLocation& Location;
};

// One subcommand: its name, its own options and arguments, and its work.
struct Command {
  std::string_view Name;
  std::string_view Summary;        // one line for --help
  std::vector<CommandOption> Options;
  std::string_view ArgumentsUsage;  // "[TEXT]", or empty when it takes none
  std::size_t MaxArguments = 0;
  int (*Run)(CommandContext& context) = nullptr;  // returns the exit status
};

}  // namespace vorel::cli
