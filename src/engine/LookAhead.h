#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/KeyingEngine.h"
#include "engine/TransmissionState.h"
#include "settings/KeyerSettings.h"

namespace vorel::engine {

// The lines from a moment on: key and PTT/DFCW as the engine will leave them.
struct LinesAhead {
  std::int64_t AtMs = 0;  // after the look-ahead's start
  bool Key = false;
  bool Ptt = false;
  friend bool operator==(const LinesAhead&, const LinesAhead&) = default;
};

// The engine's next switchings, known before they happen: the keying is
// deterministic, so a copy of the engine with its state and settings, stepped
// on a simulated clock from the time of day nowMs at the ticks the live one
// will get (every 100 ms mark + guard while it wants ticks), switches as the
// live engine will until someone acts or a line fails. Every change of the
// lines within forMs is returned with its instant after nowMs, each the
// lines from that instant on; lines is how they stand now.
//
// A fast identification's elements come at deadlines on the tick counter:
// the copy's counter starts where the live one stands, so they are
// predicted on their instants too.
struct LookAheadInput {
  const KeyingEngine& Engine;
  const TransmissionState& State;
  const settings::RunState& Run;
  std::int32_t NowMs;                      // time of day
  std::uint32_t TickMs;                    // the live tick counter now
  bool Ticking;                            // the live engine wants ticks
  std::optional<std::uint32_t> Deadline;   // the armed deadline of a fast identification
  LinesAhead Lines;                        // the lines now (AtMs 0)
};
std::vector<LinesAhead> LookAhead(const LookAheadInput& input, std::int64_t forMs);

}  // namespace vorel::engine
