#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ZoneRules.h"
#include "hw/IClock.h"

namespace vorel::engine {

// The wall clock is set at a moment: when its time of day reaches AtMs, it
// jumps by DeltaMs (NTP, a hand change). Each step happens once.
struct SimClockStep {
  std::int32_t AtMs = 0;  // the time of day shown just before the step
  std::int64_t DeltaMs = 0;
};

// Where and when a simulated clock runs.
struct SimClockSetup {
  std::int32_t StartMs = 0;  // the time of day shown at the start
  std::int64_t EpochDay = 0;  // the date of the start, days since 1970-01-01
  // A zone of the system's tzdata ("Europe/Brussels"): the time of day shown
  // is UTC plus the zone's offset at each instant, so daylight-saving changes
  // happen where they fall. Empty: a clock whose offset never changes.
  std::string Zone;
  bool ShowsUtc = false;  // the time of day shown is UTC, whatever the zone
  // The UTC instant of the start, ms since 1970-01-01, for a clock without a
  // zone that copies a live one: it shows StartMs then, and keeps that offset.
  std::optional<std::int64_t> UtcStartMs;
  std::vector<SimClockStep> Steps;
};

// True when the system's tzdata has this zone and its file reads.
bool ZoneKnown(const std::string& zone);
// Days since 1970-01-01 of a date of the Gregorian calendar; nothing for a date that does not exist.
std::optional<std::int64_t> EpochDayOf(int year, int month, int day);

// A simulated clock: a tick counter that moves only when told to, and a wall
// clock running with it that may step and may live in a zone. The zone's
// offsets come from its own rules (ZoneRules), never from the process's TZ.
class SimClock final : public hw::IClock {
 public:
  explicit SimClock(std::int32_t startMs);
  explicit SimClock(const SimClockSetup& setup);

  std::int32_t NowMs() override;    // time of day shown, 0 .. 86,399,999
  std::uint32_t TickMs() override;  // ms since the start, from the tick base on
  std::int64_t UtcNowMs() override { return UtcMs(); }
  // The tick counter reads base at the start (a copy that runs ahead of a live clock).
  void SetTickBase(std::uint32_t base) { FTickBase = base; }

  void Advance(std::int64_t ms);  // ms >= 0; steps that fall within happen on the way
  void Step(std::int64_t deltaMs) { FSteppedMs += deltaMs; }  // the wall clock jumps now
  std::int64_t ElapsedMs() const { return FElapsedMs; }
  std::int32_t TimeOfDayMs() const;
  std::int64_t UtcMs() const { return FUtcStartMs + FElapsedMs + FSteppedMs; }

 private:
  bool Zoned() const { return FRules.has_value() && !FShowsUtc; }
  std::int64_t OffsetMs() const;  // the zone's offset now, from the cache
  std::int64_t MsToZoneChange() const;
  void Run(std::int64_t ms);  // no step inside

  std::int64_t FUtcStartMs = 0;
  std::int64_t FElapsedMs = 0;
  std::uint32_t FTickBase = 0;
  std::int64_t FSteppedMs = 0;
  std::int64_t FFixedOffsetMs = 0;  // shown minus UTC without a zone
  bool FShowsUtc = false;
  std::vector<SimClockStep> FSteps;  // still to come
  std::optional<ZoneRules> FRules;  // none without a zone
  // The zone's offset from FZoneFromMs up to FZoneUntilMs (UTC).
  mutable std::int64_t FZoneFromMs = 0;
  mutable std::int64_t FZoneUntilMs = 0;
  mutable std::int64_t FZoneOffsetMs = 0;
};

}  // namespace vorel::engine
