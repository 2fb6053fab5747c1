// Rendering a whole 30-minute FST4W-1800 transmission, as `render` writes it:
// in blocks of a second, at 48 kHz and at the decoders' 12 kHz. The target
// is under 2 s at 48 kHz.

#include <benchmark/benchmark.h>

#include <vector>

#include "digital/DigitalSignal.h"
#include "digital/Fst4wEncoder.h"

namespace {

using namespace vorel::digital;

void RenderFst4w1800(benchmark::State& bench) {
  const auto rate = static_cast<std::int32_t>(bench.range(0));
  const auto symbols = Fst4wSymbols({"G4ABC", "IO91", 37});
  const DigitalSignal signal(DigitalMode::Fst4w1800, symbols, {rate, 1500.0, 0.5});
  std::vector<float> block(static_cast<std::size_t>(rate));
  for (auto _ : bench) {
    for (std::int64_t at = 0; at < signal.TotalSamples(); at += rate) {
      signal.Render(at, block);
      benchmark::DoNotOptimize(block.data());
      benchmark::ClobberMemory();
    }
  }
  bench.counters["samples"] = static_cast<double>(signal.TotalSamples());
}
BENCHMARK(RenderFst4w1800)->Arg(48'000)->Arg(12'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
