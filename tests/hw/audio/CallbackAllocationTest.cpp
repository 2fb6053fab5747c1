// What the audio callback does, counted: taking the changes and rendering
// the samples allocate nothing, in the Morse modes and for a digital
// transmission (built before, and handed over as a pointer that owns nothing).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "digital/ChannelSymbols.h"
#include "hw/audio/ToneGenerator.h"

namespace {
std::atomic<long> Allocations{0};
}  // namespace

// Every allocation of this test program goes through here.
void* operator new(std::size_t size) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vorel::hw::audio {
namespace {

constexpr std::int32_t Rate = 48'000;
constexpr std::int64_t PerMs = Rate / 1000;

struct Case {
  const char* Name;
  SignalMode Mode;
  std::int64_t ElementMs;  // the key on and off for this long, 400 times; the PTT line with every third
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class CallbackAllocations : public testing::TestWithParam<Case> {};

TEST_P(CallbackAllocations, TakingTheChangesAndRenderingAllocateNothing) {
  const Case& c = GetParam();
  const auto mode = digital::DigitalMode::Fst4w120;
  const auto owner = std::make_shared<const digital::DigitalSignal>(
      mode, digital::ChannelSymbols(mode, {"G4ABC", "IO91", 37}), digital::DigitalSignalSettings{Rate, 1500.0, 0.5});
  // As AudioStream hands it to the callback: an alias that counts no reference.
  const SignalShape shape{c.Mode, 20, 10, SharedDigitalSignal(SharedDigitalSignal(), owner.get())};
  ToneGenerator g({.SampleRate = Rate, .ToneHz = 1000, .ShiftHz = 5, .RampMs = 20, .Level = 0.5, .GlideMs = 10});
  std::vector<float> buffer(1'801);  // an odd buffer, as a card asks for
  std::vector<LineChange> changes;
  for (std::int64_t k = 0; k < 800; ++k) changes.push_back({(k + 1) * c.ElementMs * PerMs + 3, k % 2 == 0, k % 3 == 0});
  const long before = Allocations.load();
  // Each change given a buffer and half a ramp ahead, as the callback places them.
  for (const LineChange& change : changes) {
    while (g.Position() + std::ssize(buffer) + g.RampSamples() / 2 < change.Sample) g.Render(buffer);
    g.SetShape(shape);
    g.Change(change);
  }
  while (!g.Quiet()) g.Render(buffer);
  EXPECT_EQ(Allocations.load() - before, 0);
  EXPECT_EQ(g.LateChanges(), 0);
}

const Case Cases[] = {
    {"Qrss", SignalMode::Qrss, 60},
    {"Dfcw", SignalMode::Dfcw, 45},
    {"Fskcw", SignalMode::Fskcw, 30},
    {"DigitalCutShortAgainAndAgain", SignalMode::Digital, 250},
};
INSTANTIATE_TEST_SUITE_P(Modes, CallbackAllocations, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vorel::hw::audio
