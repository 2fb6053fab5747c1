// The edge log and the measured timing it sums up.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <vector>

#include "service/EdgeLog.h"
#include "support/TempDir.h"

namespace vorel::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Takes the differences in microseconds through Count alone, so no Edge or file is needed; the
// order they come in must not matter, as the unsorted {5, 1, 3} case checks.
EdgeSummary SummaryOf(const std::vector<std::int64_t>& differences) {
  EdgeLog log;
  for (const std::int64_t d : differences) log.Count(d);
  return log.Summary();
}

TEST(EdgeLog, SummaryOfKnownDifferences) {
  std::vector<std::int64_t> oneToHundred(100);
  std::iota(oneToHundred.begin(), oneToHundred.end(), 1);
  struct Case {
    std::vector<std::int64_t> Differences;
    EdgeSummary Summary;
  };
  // Each summary reads count, p50, p99, max, with percentiles by nearest rank. For the ten values,
  // p50 is rank (10*50+99)/100 = 5, giving 2000, and p99 is rank 10, giving 9000. The all-negative
  // row fails if the maximum starts from zero.
  const Case cases[] = {
      {{}, {0, 0, 0, 0}},
      {{7}, {1, 7, 7, 7}},
      {{5, 1, 3}, {3, 3, 5, 5}},
      {{-200, 100, 100, 100}, {4, 100, 100, 100}},
      {{-300, -200, -100}, {3, -200, -100, -100}},
      {oneToHundred, {100, 50, 99, 100}},
      {{2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 9000}, {10, 2000, 9000, 9000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SummaryOf(c.Differences), c.Summary) << c.Differences.size() << " edges";
  }
  EXPECT_EQ(FormatEdgeSummary({1234, 412, 1203, 2950}),
            "edges 1234, late by p50 0.412 ms, p99 1.203 ms, max 2.950 ms");
  // With no edges there is nothing to take a percentile of, so only the count is printed.
  EXPECT_EQ(FormatEdgeSummary({}), "edges 0");
}

// The counts per distinct difference give the figures a sorted list of every edge gives.
TEST(EdgeLog, SummaryEqualsNearestRankOfTheSortedDifferences) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 random(17);
  for (std::size_t n = 1; n <= 400; n += 7) {
    std::uniform_int_distribution<std::int64_t> spread(-500, 4000);
    std::vector<std::int64_t> differences(n);
    for (std::int64_t& d : differences) d = spread(random);
    std::vector<std::int64_t> sorted = differences;
    std::sort(sorted.begin(), sorted.end());
    // Rounds the rank up in whole numbers, then turns it into an index: for n = 8, p50 gives
    // (400+99)/100 = 4, so index 3. The list must not be empty, which is why n starts at 1.
    const auto rank = [&sorted](std::size_t percent) {
      return sorted[(sorted.size() * percent + 99) / 100 - 1];
    };
    EXPECT_EQ(SummaryOf(differences), (EdgeSummary{n, rank(50), rank(99), sorted.back()})) << n;
  }
}

TEST(EdgeLog, EveryEdgeGoesToTheFileAndIntoTheSummary) {
  testing_support::TempDir dir;
  const UtcUs mark = sys_days(year(2026) / December / 23) + 17h + 21min + 44s;
  // The last edge is made 5 us before its intended time, so a negative difference has to keep its
  // sign in the file.
  const Edge edges[] = {
      {EdgeLine::Ptt, true, mark, mark + 1234us},
      {EdgeLine::Key, true, mark + 400ms, mark + 400ms + 2311us},
      {EdgeLine::Key, false, mark + 1400ms, mark + 1400ms + 1999us},
      {EdgeLine::Ptt, false, mark + 1700ms, mark + 1700ms - 5us},
  };
  EdgeLog log;
  ASSERT_FALSE(log.OpenCsv(dir / "edges.csv"));
  for (const Edge& e : edges) ASSERT_FALSE(log.Record(e));
  // The log is still open here, so each row must have reached the file by the time Record returns.
  std::ifstream in(dir / "edges.csv");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text,
            "intended,made,line,state,difference_ms\n"
            "2026-12-23T17:21:44.000000Z,2026-12-23T17:21:44.001234Z,ptt,on,1.234\n"
            "2026-12-23T17:21:44.400000Z,2026-12-23T17:21:44.402311Z,key,on,2.311\n"
            "2026-12-23T17:21:45.400000Z,2026-12-23T17:21:45.401999Z,key,off,1.999\n"
            "2026-12-23T17:21:45.700000Z,2026-12-23T17:21:45.699995Z,ptt,off,-0.005\n");
  // Sorted, the differences are -5, 1234, 1999 and 2311: p50 is rank 2 and p99 rank 4, the same as
  // the maximum.
  EXPECT_EQ(log.Summary(), (EdgeSummary{4, 1234, 2311, 2311}));

  // Without a file the edges are still counted: every run ends with its summary.
  EdgeLog unlogged;
  for (const Edge& e : edges) ASSERT_FALSE(unlogged.Record(e));
  EXPECT_EQ(unlogged.Summary(), log.Summary());
}

}  // namespace
}  // namespace vorel::service
