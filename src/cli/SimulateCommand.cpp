// vorel-cli simulate: a transmission on a simulated clock, as an event log.

#include <string>

#include "cli/Command.h"
#include "cli/SimulationRun.h"
#include "engine/TimeOps.h"

namespace vorel::cli {

namespace {

int RunSimulate(CommandContext& c) {
  // A year of a beacon is a hundred million lines: written as they come, never held.
  const std::optional<SimulationRun> run =
      RunSimulation(c, {.Stream = [&c](const engine::SimEvent& e) { c.Out << engine::SimEventLog::Format(e) << '\n'; }});
  if (!run) return ExitUsage;
  c.Out << engine::FormatClockMs(run->EndMs) << (run->End == engine::SimEnd::Limit ? " limit\n" : " end\n");
  return ExitOk;
}

}  // namespace

Command SimulateCommand() {
  return {
      .Name = "simulate",
      .Summary = "the transmission (start now, or at --later) on a simulated clock with an open port:\n"
                 "      one line per change, HH:MM:SS.mmm and the event, then end or limit",
      .Options = SimulationOptions(),
      .ArgumentsUsage = "",
      .MaxArguments = 0,
      .Run = RunSimulate,
  };
}

}  // namespace vorel::cli
