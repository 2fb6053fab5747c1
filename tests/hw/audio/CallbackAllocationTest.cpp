// What the audio callback does with a digital transmission, counted: taking
// its changes and rendering its samples allocate nothing (the signal is built
// before, and handed over as a pointer that owns nothing).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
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

TEST(CallbackAllocations, ADigitalTransmissionIsTakenAndRenderedWithoutOne) {
  constexpr std::int32_t Rate = 48'000;
  const auto mode = digital::DigitalMode::Fst4w120;
  const auto owner = std::make_shared<const digital::DigitalSignal>(
      mode, digital::ChannelSymbols(mode, {"G4ABC", "IO91", 37}), digital::DigitalSignalSettings{Rate, 1500.0, 0.5});
  // As AudioStream hands it to the callback: an alias that counts no reference.
  const SignalShape shape{SignalMode::Digital, 20, 0, SharedDigitalSignal(SharedDigitalSignal(), owner.get())};
  ToneGenerator g({.SampleRate = Rate, .ToneHz = 1000, .ShiftHz = 5, .RampMs = 20, .Level = 0.5});
  std::vector<float> buffer(1'801);  // an odd buffer, as a card asks for
  const long before = Allocations.load();
  // Two transmissions, the second cut short, with PTT around each.
  for (const std::int64_t start : {Rate + 1, 130 * Rate + 17}) {
    g.SetShape(shape);
    g.SetLines(start - Rate / 2, false, true);
    g.SetShape(shape);
    g.SetLines(start, true, true);
    const std::int64_t end = start + (start > Rate + 1 ? 20 * Rate : owner->TotalSamples());
    while (g.Position() < end) g.Render(buffer);
    g.SetShape(shape);
    g.SetLines(end, false, true);
    g.SetShape(shape);
    g.SetLines(end + Rate / 10, false, false);
    while (g.Position() < end + Rate) g.Render(buffer);
  }
  EXPECT_EQ(Allocations.load() - before, 0);
  EXPECT_TRUE(g.Quiet());
}

}  // namespace
}  // namespace vorel::hw::audio
