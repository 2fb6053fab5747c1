#pragma once

// Helpers of the engine tests: a simulated run from a start instant and its
// event log as (time, event) rows that compare with an expected timeline.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Simulator.h"
#include "engine/TimeOps.h"
#include "settings/KeyerSettings.h"

namespace vorel::engine::testing {

// "HH:MM:SS" or "HH:MM:SS.mmm" to ms since midnight.
inline std::int32_t Clock(std::string_view text) {
  const auto num = [text](std::size_t at, std::size_t n) {
    std::int32_t v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  std::int32_t ms = (num(0, 2) * 3600 + num(3, 2) * 60 + num(6, 2)) * 1000;
  if (text.size() > 8) ms += num(9, 3);
  return ms;
}

inline constexpr std::int32_t Noon = 12 * 3'600'000;
inline constexpr std::int64_t Minute = 60'000;
inline constexpr std::int64_t Hour = 3'600'000;
inline constexpr std::int64_t Day = 86'400'000;
// A start now at noon: the PTT goes on at the first tick (12:00:00.002), the
// transmitter settles, and the text's first boundary is this instant.
inline const std::int32_t NoonFirstBoundary = Clock("12:00:01.400");

inline settings::IdMessage Id(std::string_view text, bool enabled, std::uint8_t wpm) {
  settings::IdMessage id;
  id.Text = text;
  id.Enabled = enabled;
  id.Wpm = wpm;
  return id;
}

// One row of a timeline: ms from an origin, and the event.
struct Row {
  std::int64_t AtMs;
  std::string What;
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.AtMs << ", \"" << r.What << "\"}";
  }
};
using Timeline = std::vector<Row>;

// The log as rows relative to the time of day `origin`, taken within 12 hours
// of the start of the run (before it: negative). Runs may last many days.
inline Timeline RowsFrom(const SimEventLog& log, std::int32_t origin, bool withStates = false) {
  Timeline rows;
  if (log.Events().empty()) return rows;
  const SimEvent& any = log.Events().front();
  const std::int32_t start = SubMs(any.TimeOfDayMs, any.ElapsedMs);
  std::int64_t originElapsed = SubMs(origin, start);
  if (originElapsed > Day / 2) originElapsed -= Day;
  for (const SimEvent& e : log.Events()) {
    if (!withStates && e.Text.rfind("state ", 0) == 0) continue;
    rows.push_back({e.ElapsedMs - originElapsed, e.Text});
  }
  return rows;
}

// The rows whose event is one of `whats`.
inline Timeline Only(const Timeline& rows, std::initializer_list<std::string_view> whats) {
  Timeline kept;
  for (const Row& r : rows) {
    for (std::string_view w : whats) {
      if (r.What == w) kept.push_back(r);
    }
  }
  return kept;
}

// Settings, a simulator over them, and its run.
class EngineRun {
 public:
  settings::KeyerSettings Settings;

  Simulator& Sim(std::int32_t startMs = Noon) {
    if (!FSim) FSim = std::make_unique<Simulator>(Settings, startMs);
    return *FSim;
  }
  // Transmit mode, start now, run until the window closes or `limit` has passed.
  SimEnd Transmit(std::int32_t startMs = Noon, std::int64_t limit = Day) {
    Sim(startMs).SetLogStates(true);
    FSim->OpenTransmit(true);
    return FSim->RunFor(limit);
  }
  Timeline Rows(std::int32_t origin = NoonFirstBoundary, bool withStates = false) const {
    return RowsFrom(FSim->Log(), origin, withStates);
  }

 private:
  std::unique_ptr<Simulator> FSim;
};

}  // namespace vorel::engine::testing
