/*
 * Measures how far line switches lag behind their intended times. Record adds the difference made
 * - intended to the counts and appends a CSV line, and Summary later walks the same counts to find
 * the percentiles.
 */
#include "service/EdgeLog.h"

namespace vorel::service {

namespace {

std::string_view LineName(EdgeLine line) {
  switch (line) {
    case EdgeLine::Key:
      return "key";
    case EdgeLine::Ptt:
      return "ptt";
  }
  return "?";
}

}  // namespace

std::string FormatEdgeSummary(const EdgeSummary& s) {
  if (s.Edges == 0) return "edges 0";
  return "edges " + std::to_string(s.Edges) + ", late by p50 " + FormatUsAsMs(s.P50Us) + " ms, p99 " +
         FormatUsAsMs(s.P99Us) + " ms, max " + FormatUsAsMs(s.MaxUs) + " ms";
}

std::error_code EdgeLog::OpenCsv(const std::filesystem::path& path) {
  return FCsv.Open(path, CsvHeader);
}

std::string EdgeLog::CsvLine(const Edge& edge) {
  return FormatUtcUs(edge.Intended) + "," + FormatUtcUs(edge.Made) + "," + std::string(LineName(edge.Line)) +
         "," + (edge.On ? "on" : "off") + "," + FormatUsAsMs((edge.Made - edge.Intended).count());
}

// An edge made early gives a negative difference, which is counted like the others and sorts
// before them.
void EdgeLog::Count(std::int64_t differenceUs) {
  ++FCounts[differenceUs];
  ++FEdges;
}

std::error_code EdgeLog::Record(const Edge& edge) {
  Count((edge.Made - edge.Intended).count());
  return FCsv.WriteLine(CsvLine(edge));
}

EdgeSummary EdgeLog::Summary() const {
  EdgeSummary s;
  s.Edges = FEdges;
  if (FEdges == 0) return s;
  // Nearest rank: the value at rank ceil(p/100 * N), ranks counted from 1.
  const std::uint64_t rank50 = (FEdges * 50 + 99) / 100;
  // Adding 99 rounds the division up: 3 edges give (150 + 99) / 100 = 2 for p50 and (297 + 99) /
  // 100 = 3 for p99.
  const std::uint64_t rank99 = (FEdges * 99 + 99) / 100;
  std::uint64_t seen = 0;
  bool have50 = false;
  bool have99 = false;
  // The map runs from the smallest difference up, so seen is the rank of the last edge at or below
  // this one.
  for (const auto& [differenceUs, edges] : FCounts) {
    seen += edges;
    if (!have50 && seen >= rank50) {
      s.P50Us = differenceUs;
      have50 = true;
    }
    if (!have99 && seen >= rank99) {
      s.P99Us = differenceUs;
      have99 = true;
    }
  }
  s.MaxUs = FCounts.rbegin()->first;
  return s;
}

}  // namespace vorel::service
