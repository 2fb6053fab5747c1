// A simulated day of endless 10-minute repeats, with the event log formatted
// as `vorel-cli simulate` prints it. The target is well under 2 s.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/Simulator.h"
#include "engine/TimeOps.h"

namespace {

using namespace vorel;

void SimulatedDayOfRepeats(benchmark::State& bench) {
  settings::KeyerSettings s;
  s.DotLengthMs = 1000;
  s.Text(1) = "VVV DE TEST";
  s.StartId.Enabled = true;
  s.StartId.Text = "TEST";
  s.StartId.Wpm = 12;
  s.RepeatCount = 0;
  s.RepeatInterval = 10;
  std::size_t lines = 0;
  for (auto _ : bench) {
    engine::Simulator sim(s, 12 * 3'600'000);
    sim.OpenTransmit(true);
    sim.RunFor(86'400'000);
    std::string out;
    for (const engine::SimEvent& e : sim.Log().Events()) out += engine::SimEventLog::Format(e) + '\n';
    lines = sim.Log().Events().size();
    benchmark::DoNotOptimize(out);
  }
  bench.counters["events"] = static_cast<double>(lines);
}
BENCHMARK(SimulatedDayOfRepeats)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
