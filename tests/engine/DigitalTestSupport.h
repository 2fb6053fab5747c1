#pragma once

// Helpers of the digital beacon's engine tests: its settings, a simulator on
// a clock in UTC or in a zone, and its events as UTC instants.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "digital/DigitalMode.h"
#include "engine/EngineTestSupport.h"
#include "engine/SimClock.h"
#include "engine/Simulator.h"
#include "settings/KeyerSettings.h"
#include "support/DigitalSettings.h"

namespace vorel::engine::testing {

using testing_support::DigitalSettings;

// The length of the protocols' transmissions in ms, rounded up: symbols
// times samples per symbol at 12 kHz.
inline std::int64_t ProtocolLengthMs(digital::DigitalMode mode) {
  std::int64_t samples = 0;
  switch (mode) {
    case digital::DigitalMode::Wspr2: samples = 162 * 8192; break;
    case digital::DigitalMode::Fst4w120: samples = 160 * 8200; break;
    case digital::DigitalMode::Fst4w300: samples = 160 * 21504; break;
    case digital::DigitalMode::Fst4w900: samples = 160 * 66560; break;
    case digital::DigitalMode::Fst4w1800: samples = 160 * 134400; break;
  }
  return (samples + 11) / 12;
}

inline std::int64_t ProtocolPeriodMs(digital::DigitalMode mode) {
  switch (mode) {
    case digital::DigitalMode::Wspr2:
    case digital::DigitalMode::Fst4w120: return 120'000;
    case digital::DigitalMode::Fst4w300: return 300'000;
    case digital::DigitalMode::Fst4w900: return 900'000;
    case digital::DigitalMode::Fst4w1800: return 1'800'000;
  }
  return 0;
}

// One event of the log: elapsed ms, UTC ms (on the clock without steps), what.
struct UtcEvent {
  std::int64_t ElapsedMs;
  std::int64_t UtcMs;
  std::int32_t ShownMs;
  std::string What;
};

// A simulator of the digital beacon on a clock that starts at startMs shown
// (in the zone, or UTC for none) on 2026-06-15.
class DigitalRun {
 public:
  explicit DigitalRun(settings::KeyerSettings settings, std::int32_t startMs = Noon, std::string zone = "",
                      std::vector<SimClockStep> steps = {})
      : Settings(std::move(settings)) {
    SimClockSetup clock;
    clock.StartMs = startMs;
    clock.EpochDay = *EpochDayOf(2026, 6, 15);
    clock.Zone = std::move(zone);
    clock.Steps = std::move(steps);
    Sim = std::make_unique<Simulator>(Settings, clock);
    FUtcStartMs = Sim->Clock().UtcMs();
    Sim->SetLogStates(true);
  }

  settings::KeyerSettings Settings;
  std::unique_ptr<Simulator> Sim;

  SimEnd Start(std::int64_t forMs) {
    Sim->OpenTransmit(true);
    return Sim->RunFor(forMs);
  }
  // The events named, in order; every event when none is named.
  std::vector<UtcEvent> Events(std::initializer_list<std::string_view> whats = {}) const {
    std::vector<UtcEvent> events;
    for (const SimEvent& e : Sim->Log().Events()) {
      bool wanted = whats.size() == 0;
      for (std::string_view w : whats) wanted = wanted || e.Text == w || e.Text.rfind(std::string(w) + " ", 0) == 0;
      if (wanted) events.push_back({e.ElapsedMs, FUtcStartMs + e.ElapsedMs, e.TimeOfDayMs, e.Text});
    }
    return events;
  }
  std::int64_t UtcStartMs() const { return FUtcStartMs; }

 private:
  std::int64_t FUtcStartMs = 0;
};

}  // namespace vorel::engine::testing
