// vorel-cli simulate: a transmission on a simulated clock, as an event log.

#include <string>

#include "cli/Command.h"
#include "cli/SimulationRun.h"
#include "cli/TimetableChoice.h"
#include "cli/TimetableSimulation.h"
#include "engine/TimeOps.h"

namespace vorel::cli {

namespace {

int RunSimulate(CommandContext& c) {
  std::optional<int> refused;
  if (const std::optional<ChosenTimetable> chosen = ChooseTimetable(c, refused)) return SimulateTimetable(c, *chosen);
  if (refused) return *refused;
  // A year of a beacon is a hundred million lines: written as they come, never held.
  const std::optional<SimulationRun> run =
      RunSimulation(c, {.Stream = [&c](const engine::SimEvent& e) { c.Out << engine::SimEventLog::Format(e) << '\n'; }});
  if (!run) return ExitUsage;
  c.Out << engine::FormatClockMs(run->EndMs) << (run->End == engine::SimEnd::Limit ? " limit\n" : " end\n");
  return ExitOk;
}

// render and preview take these and their own.
std::vector<CommandOption> SimulateOptions() {
  std::vector<CommandOption> options = SimulationOptions();
  options.push_back(TimetableOption());
  return options;
}

}  // namespace

Command SimulateCommand() {
  return {
      .Name = "simulate",
      .Summary = "the transmission (start now, or at --later) on a simulated clock with an open port:\n"
                 "      one line per change, HH:MM:SS.mmm and the event, then end or limit; with a timetable\n"
                 "      (--timetable, or [timetable] enabled=1) one cycle of it in UTC, slot by slot",
      .Options = SimulateOptions(),
      .ArgumentsUsage = "",
      .MaxArguments = 0,
      .Run = RunSimulate,
  };
}

}  // namespace vorel::cli
