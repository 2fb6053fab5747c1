#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/Command.h"
#include "engine/Simulator.h"

namespace vorel::cli {

// The options every command built on a simulated transmission takes
// (simulate, and the commands that draw or play its timeline).
std::vector<CommandOption> SimulationOptions();

// A transmission as the settings and the simulation options describe it.
struct SimulationRun {
  std::vector<engine::SimEvent> Events;
  engine::SimEnd End = engine::SimEnd::Limit;
  std::int32_t StartMs = 0;  // the simulated clock's start, time of day
  std::int32_t EndMs = 0;    // where the clock stood at the end, time of day
  std::int64_t ElapsedMs = 0;
};

// How a command takes the simulation's events.
struct SimulationUse {
  // Each event as it happens, none kept in Events: the memory a long run needs stays small.
  std::function<void(const engine::SimEvent&)> Stream{};
  // A longer --for is cut to this, with a message on Err (a picture of a year is no picture).
  std::optional<std::int64_t> MaxForSeconds{};
  std::string_view CapReason{};  // why, for that message
};

// The simulated clock the options describe (--at, --date, --tz, --step, [clock] time=).
// Throws UsageError for a bad option value.
engine::SimClockSetup SimulationClock(const CommandContext& c);
// The ticks' lateness of --jitter and --seed, as Simulator::SetTickJitter takes it.
struct TickJitter {
  std::int64_t MaxMs = 0;
  std::uint64_t Seed = 1;
};
TickJitter SimulationJitter(const CommandContext& c);

// Runs it; nothing when the start is refused (the reason is on Err already).
// Throws UsageError for a bad option value.
std::optional<SimulationRun> RunSimulation(CommandContext& c, const SimulationUse& use = {});

}  // namespace vorel::cli
