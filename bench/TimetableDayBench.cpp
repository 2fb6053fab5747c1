// A simulated day of a 60-minute timetable of six slots, as `vorel-cli
// simulate --timetable` runs a cycle: read, planned and checked, each slot
// of the 24 cycles on the simulator with its event log formatted; and the
// same day run by the timetable's runner on one continuous clock, as the
// beacon sends it. The target is under 2 s.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/SimEventLog.h"
#include "settings/SideConfig.h"
#include "timetable/SimulatedTimetable.h"
#include "timetable/SlotSimulation.h"
#include "timetable/TimetableChecks.h"
#include "timetable/TimetableReader.h"

namespace {

using namespace vorel;

constexpr const char* Ini =
    "[timetable]\n"
    "cycle=60\n"
    "slot=00:00 qrss ratio=3 dot=3000 text=1\n"
    "slot=10:00 fst4w-300\n"
    "slot=20:00 dfcw variant=single dot=10000 text=2\n"
    "slot=30:00 qrss ratio=3 dot=3000 text=1 startid=1\n"
    "slot=40:00 wspr-2\n"
    "slot=50:00 fskcw ratio=2 dot=3000 text=2 stopid=1\n"
    "[digital]\n"
    "mode=wspr-2\ncall=G4ABC\ngrid=IO91\ndbm=37\n";

// vorel.ini of Ini, read from a file as the program reads it; false when it cannot be.
bool LoadIni(benchmark::State& bench, settings::SideConfig& side) {
  const std::string path =
      std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vorel-bench-timetable.ini";
  std::ofstream(path) << Ini;
  const bool loaded = side.Load(path);
  std::filesystem::remove(path);
  if (!loaded) bench.SkipWithError(("cannot read " + path + ": " + side.Problem()).c_str());
  return loaded;
}

settings::KeyerSettings Texts() {
  settings::KeyerSettings s;
  s.SetText(1, "VVV DE G4ABC");
  s.SetText(2, "G4ABC");
  s.SetText(11, "DE G4ABC");
  s.SetText(12, "SK");
  return s;
}

void SimulatedDayOfATimetable(benchmark::State& bench) {
  settings::SideConfig side;
  if (!LoadIni(bench, side)) return;
  const settings::KeyerSettings s = Texts();
  std::size_t lines = 0;
  for (auto _ : bench) {
    const timetable::Timetable table = timetable::ReadTimetable(side, "/");
    const timetable::Plan plan = timetable::PlanTimetable(table, s, side);
    if (!timetable::CheckTimetable(table, plan).Refusals.empty()) {
      bench.SkipWithError("the timetable is refused");
      return;
    }
    std::string out;
    lines = 0;
    timetable::SlotSimulation how;
    how.Clock.ShowsUtc = true;
    for (std::int64_t cycle = 0; cycle < 24; ++cycle) {
      for (const timetable::PlannedSlot& slot : plan.Slots) {
        timetable::SimulateSlot(slot, cycle * plan.CycleMs() + slot.StartMs, how,
                                [&](const engine::SimEvent& e) {
                                  out += engine::SimEventLog::Format(e) + '\n';
                                  ++lines;
                                });
      }
    }
    benchmark::DoNotOptimize(out);
  }
  bench.counters["events"] = static_cast<double>(lines);
}
BENCHMARK(SimulatedDayOfATimetable)->Unit(benchmark::kMillisecond);

void RunnerDayOfATimetable(benchmark::State& bench) {
  settings::SideConfig side;
  if (!LoadIni(bench, side)) return;
  const timetable::Timetable table = timetable::ReadTimetable(side, "/");
  const timetable::Plan plan = timetable::PlanTimetable(table, Texts(), side);
  std::size_t lines = 0;
  for (auto _ : bench) {
    std::string out;
    lines = 0;
    timetable::SlotSimulation how;
    how.Clock.ShowsUtc = true;
    how.Clock.StartMs = 86'400'000 - 60'000;  // a minute before the day's first slot
    timetable::SimulatedTimetable day(plan, how, [&](const engine::SimEvent& e) {
      out += engine::SimEventLog::Format(e) + '\n';
      ++lines;
    });
    day.RunUntil(60'000 + 24 * plan.CycleMs());
    benchmark::DoNotOptimize(out);
  }
  bench.counters["events"] = static_cast<double>(lines);
}
BENCHMARK(RunnerDayOfATimetable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
