#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "service/AppendFile.h"
#include "service/UtcTime.h"

namespace vorel::service {

enum class EdgeLine : std::uint8_t { Key, Ptt };

// One switching of a line: the instant it was meant for (a tick's mark +
// guard, a deadline) and when the clock, read right after the switch, said
// it had happened.
struct Edge {
  EdgeLine Line = EdgeLine::Key;
  bool On = false;
  UtcUs Intended{};
  UtcUs Made{};
};

// The measured timing of a run: the differences made - intended.
struct EdgeSummary {
  std::uint64_t Edges = 0;
  std::int64_t P50Us = 0;  // nearest rank: the smallest difference with at least 50 % of edges at or below it
  std::int64_t P99Us = 0;
  std::int64_t MaxUs = 0;
  bool operator==(const EdgeSummary&) const = default;
};

// "edges 1234, late by p50 0.412 ms, p99 1.203 ms, max 2.950 ms" (or "edges 0").
std::string FormatEdgeSummary(const EdgeSummary& summary);

// Every edge of a run, counted for the summary and, once OpenCsv was called,
// written to the edge log file:
//   intended,made,line,state,difference_ms
//   2026-12-23T17:21:44.002000Z,2026-12-23T17:21:44.002311Z,key,on,0.311
// The summary keeps a count per distinct difference in microseconds, so it
// stays small over weeks (the differences spread over a few milliseconds)
// and its figures are exact.
class EdgeLog {
 public:
  [[nodiscard]] std::error_code OpenCsv(const std::filesystem::path& path);
  // Counts the edge and writes its line; a failure of the file is returned (the edge is counted).
  [[nodiscard]] std::error_code Record(const Edge& edge);
  // Counts a difference alone, as Record does.
  void Count(std::int64_t differenceUs);

  [[nodiscard]] EdgeSummary Summary() const;

  static std::string CsvLine(const Edge& edge);
  static constexpr std::string_view CsvHeader = "intended,made,line,state,difference_ms";

 private:
  AppendFile FCsv;
  std::map<std::int64_t, std::uint64_t> FCounts;  // difference in us -> edges
  std::uint64_t FEdges = 0;
};

}  // namespace vorel::service
