// vorel-cli simulate: a transmission on a simulated clock, as an event log.

#include <string>

#include "cli/Command.h"
#include "cli/SimulationRun.h"
#include "engine/TimeOps.h"

namespace vorel::cli {

namespace {

int RunSimulate(CommandContext& c) {
  const std::optional<SimulationRun> run = RunSimulation(c);
  // An empty result is a refused start whose reason is already on Err, so only the exit status is
  // left to give.
  if (!run) return ExitUsage;
  std::string out;
  for (const engine::SimEvent& e : run->Events) out += engine::SimEventLog::Format(e) + '\n';
  // EndMs is a time of day, not a duration: once the clock has passed midnight, this closing line
  // can show an earlier time than the events above it.
  out += engine::FormatClockMs(run->EndMs) + (run->End == engine::SimEnd::Limit ? " limit\n" : " end\n");
  c.Out << out;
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
