#include "engine/SimClock.h"

#include <algorithm>

#include "engine/TimeOps.h"

namespace vorel::engine {

namespace {

constexpr std::int64_t HourS = 3600;
// Zone changes are looked for this far ahead at a time.
constexpr std::int64_t LookAheadHours = 8 * 24;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

std::int64_t OffsetAtMs(const ZoneRules& rules, std::int64_t utcMs) {
  return rules.OffsetAt(FloorDiv(utcMs, 1000)) * 1000;
}

}  // namespace

bool ZoneKnown(const std::string& zone) { return ZoneRules::Load(zone).has_value(); }

std::optional<std::int64_t> EpochDayOf(int year, int month, int day) {
  constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  if (day > Days[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  // Days from civil: the year taken from March, so the leap day falls last.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

SimClock::SimClock(std::int32_t startMs) : FUtcStartMs(AddMs(startMs, 0)) {}

SimClock::SimClock(const SimClockSetup& setup)
    : FShowsUtc(setup.ShowsUtc),
      FSteps(setup.Steps),
      FRules(setup.Zone.empty() ? std::nullopt : ZoneRules::Load(setup.Zone)) {
  const std::int64_t shown = setup.EpochDay * DayMs + AddMs(setup.StartMs, 0);
  FUtcStartMs = shown;
  if (setup.UtcStartMs && !Zoned()) {
    FUtcStartMs = *setup.UtcStartMs;
    FFixedOffsetMs = SubMs(setup.StartMs, *setup.UtcStartMs);
  }
  if (Zoned()) {
    // The UTC instant the zone shows as this time. A time shown twice (the
    // night of the change back) is its first showing; a time never shown
    // (the hour skipped forward) reads with the offset before the change.
    const std::int64_t before = OffsetAtMs(*FRules, shown - DayMs / 2);
    const std::int64_t after = OffsetAtMs(*FRules, shown + DayMs / 2);
    FUtcStartMs = shown - before;
    for (const std::int64_t offset : {before, after}) {
      const std::int64_t utc = shown - offset;
      if (OffsetAtMs(*FRules, utc) == offset) {
        FUtcStartMs = utc;
        break;
      }
    }
  }
}

std::int32_t SimClock::NowMs() { return TimeOfDayMs(); }

std::uint32_t SimClock::TickMs() { return FTickBase + static_cast<std::uint32_t>(FElapsedMs); }

std::int32_t SimClock::TimeOfDayMs() const {
  const std::int64_t shown = UtcMs() + (Zoned() ? OffsetMs() : FFixedOffsetMs);
  const std::int64_t rest = shown % DayMs;
  return static_cast<std::int32_t>(rest < 0 ? rest + DayMs : rest);
}

std::int64_t SimClock::OffsetMs() const {
  const std::int64_t now = UtcMs();
  if (now >= FZoneFromMs && now < FZoneUntilMs) return FZoneOffsetMs;
  // Looked up once for the days ahead: the offset now, and the second it next changes.
  const std::int64_t t = FloorDiv(now, 1000);
  const std::int64_t offset = FRules->OffsetAt(t);
  std::int64_t same = t;
  std::int64_t until = t + LookAheadHours * HourS;
  for (std::int64_t hour = 1; hour <= LookAheadHours; ++hour) {
    if (FRules->OffsetAt(t + hour * HourS) != offset) {
      until = t + hour * HourS;
      break;
    }
    same = t + hour * HourS;
  }
  while (until - same > 1) {
    const std::int64_t mid = same + (until - same) / 2;
    (FRules->OffsetAt(mid) == offset ? same : until) = mid;
  }
  FZoneFromMs = t * 1000;
  FZoneUntilMs = until * 1000;
  FZoneOffsetMs = offset * 1000;
  return FZoneOffsetMs;
}

std::int64_t SimClock::MsToZoneChange() const {
  if (!Zoned()) return DayMs;
  static_cast<void>(OffsetMs());
  return FZoneUntilMs - UtcMs();
}

void SimClock::Advance(std::int64_t ms) {
  while (ms > 0) {
    // Up to the next change of the zone's offset, the time shown runs evenly.
    const std::int64_t chunk = std::min(ms, MsToZoneChange());
    const std::int32_t shown = TimeOfDayMs();
    auto due = FSteps.end();
    std::int64_t dueIn = chunk + 1;
    for (auto it = FSteps.begin(); it != FSteps.end(); ++it) {
      const std::int64_t in = MsUntil(it->AtMs, shown);
      if (in <= chunk && in < dueIn) {
        due = it;
        dueIn = in;
      }
    }
    if (due == FSteps.end()) {
      Run(chunk);
      ms -= chunk;
      continue;
    }
    Run(dueIn);
    ms -= dueIn;
    FSteppedMs += due->DeltaMs;
    FSteps.erase(due);
  }
}

void SimClock::Run(std::int64_t ms) { FElapsedMs += ms; }

}  // namespace vorel::engine
