#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/KeyingEngine.h"
#include "engine/SimClock.h"
#include "engine/SimDevices.h"
#include "engine/SimEventLog.h"
#include "engine/SimHost.h"
#include "engine/TransmissionState.h"
#include "hw/OutputSet.h"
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
  // UTC now (the digital beacon's periods are UTC's); none: the time of day read as UTC.
  std::optional<std::int64_t> UtcMs{};
};
std::vector<LinesAhead> LookAhead(const LookAheadInput& input, std::int64_t forMs);

// The copy itself, for a longer view than the outputs need (the Preview of a
// running transmission): made from the input at once, so the live engine may
// go on as soon as it exists, and run later on any thread.
class EngineCopy {
 public:
  explicit EngineCopy(const LookAheadInput& input);
  EngineCopy(const EngineCopy&) = delete;
  EngineCopy& operator=(const EngineCopy&) = delete;

  // Steps the copy until forMs after its start, or until its window closes.
  void RunUntil(std::int64_t forMs);
  // Steps it through the end of the next text it keys (the one under way, if
  // any), at most forMs; the elapsed ms at which that text began, or nothing
  // when it did not end within forMs.
  std::optional<std::int64_t> RunThroughText(std::int64_t forMs);
  // What it switched and sounded since its start, on its clock.
  std::span<const SimEvent> Events() const;
  std::int32_t StartMs() const { return FStartMs; }  // time of day
  const TransmissionState& State() const { return FState; }
  std::int64_t ElapsedMs() const { return FClock.ElapsedMs(); }

 private:
  bool Step(std::int64_t forMs);  // the next tick or deadline, when it comes within forMs

  std::int32_t FStartMs;
  settings::RunState FRun;
  TransmissionState FState;
  settings::KeyerSettings FUser;  // the copy takes its own settings from the live engine, never from here
  SimClock FClock;
  SimEventLog FLog{FClock};
  SimLines FLines{FLog};
  SimSpeaker FSpeaker{FLog, FClock};
  hw::OutputSet FOutputs{FSpeaker};
  SimHost FHost{FUser};
  KeyingEngine FEngine;
  std::size_t FSeeded = 0;  // the events that only set the lines as they stood
};

}  // namespace vorel::engine
