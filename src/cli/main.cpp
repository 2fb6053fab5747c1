// vorel-cli: the keyer's settings, durations and transmissions without windows.

#include <iostream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/Command.h"

namespace vorel::cli {

// The subcommands, in the order --help lists them. Each lives in a file of its
// own, <Name>Command.cpp, defining `Command <Name>Command()` (see
// SettingsCommand.cpp: name, summary, options, arguments, run function; the
// shared options and the settings come ready in the CommandContext). To add
// one, say `probe`:
//   1. write src/cli/ProbeCommand.cpp;
//   2. declare `Command ProbeCommand();` here and add one line to the table;
//   3. add ProbeCommand.cpp to vorel-cli in src/cli/CMakeLists.txt (and the
//      libraries it needs to vorel-cli's target_link_libraries).
Command SettingsCommand();
Command DurationCommand();
Command ProbeCommand();
Command SimulateCommand();
Command RenderCommand();
Command PreviewCommand();
Command RunCommand();
Command StatusCommand();

std::vector<Command> CommandTable() {
  return {
      SettingsCommand(), DurationCommand(), ProbeCommand(), SimulateCommand(), RenderCommand(), PreviewCommand(),
      RunCommand(), StatusCommand(),
  };
}

}  // namespace vorel::cli

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vorel::cli::RunCli(vorel::cli::CommandTable(), args, std::cout, std::cerr);
}
