// vorel-cli simulate on a loaded machine and with the alarm: the lines of
// the output as a user reads them, compared with the same run undisturbed.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/CliRunner.h"

namespace vorel::testing_support {
namespace {

// "12:00:01.402 key on" as ms since midnight and the event.
struct Line {
  // Counted from midnight with no date, so two times can only be subtracted when both fall on the
  // same day.
  std::int64_t AtMs = 0;
  std::string Event;
};

std::vector<Line> Lines(const std::string& out, bool withChimes) {
  std::vector<Line> lines;
  std::istringstream in(out);
  std::string text;
  while (std::getline(in, text)) {
    // Lines with no clock time or no event are dropped. The length is tested first, so the two
    // index reads stay inside the string.
    if (text.size() < 14 || text[2] != ':' || text[8] != '.') continue;
    const std::string event = text.substr(13);
    if (!withChimes && event == "chime") continue;
    const auto number = [&text](std::size_t at, std::size_t n) { return std::stoll(text.substr(at, n)); };
    // "12:00:01.402 key on" gives ((12 * 60 + 0) * 60 + 1) * 1000 + 402 = 43201402 and "key on",
    // which starts at column 13, after the space.
    lines.push_back({((number(0, 2) * 60 + number(3, 2)) * 60 + number(6, 2)) * 1000 + number(9, 3), event});
  }
  return lines;
}

class SimulateTiming : public VorelCli {
 protected:
  // A failed run is only recorded here and its lines are still returned, so callers check the
  // number of lines before they index them.
  std::vector<Line> Simulate(std::vector<std::string> args, bool withChimes = false) {
    args.insert(args.begin(), "simulate");
    const Result r = Cli(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return Lines(r.Out, withChimes);
  }
};

TEST_F(SimulateTiming, JitteredTicksGiveTheSameLinesEachLateByAtMostTheJitter) {
  struct Case {
    std::vector<std::string> Settings;
    const char* Jitter;
    std::int64_t JitterMs;
  };
  // The second case allows a tick to be 1000 ms late while a dot lasts 600 ms, so a lateness that
  // added up from edge to edge would soon pass the limit.
  const Case cases[] = {
      {{"--set", "Texts1=TT", "--set", "DotLengthMs=1000"}, "300", 300},
      {{"--set", "Texts1=PARIS", "--set", "DfcwMode=1", "--set", "DotLengthMs=600"}, "1000", 1000},
  };
  for (const Case& c : cases) {
    const std::vector<Line> onTime = Simulate(c.Settings);
    // An undisturbed run with almost no lines would let the loops below pass without comparing
    // anything.
    ASSERT_GE(onTime.size(), 4u);
    for (const char* seed : {"1", "2", "3"}) {
      std::vector<std::string> args = c.Settings;
      args.insert(args.end(), {"--jitter", c.Jitter, "--seed", seed});
      const std::vector<Line> late = Simulate(args);
      // Stops the test on a mismatch, since the loop reads both lists with one index.
      ASSERT_EQ(late.size(), onTime.size()) << "seed " << seed;
      for (std::size_t i = 0; i < late.size(); ++i) {
        EXPECT_EQ(late[i].Event, onTime[i].Event) << "seed " << seed << ", line " << i;
        EXPECT_GE(late[i].AtMs - onTime[i].AtMs, 0) << "seed " << seed << ", line " << i;
        EXPECT_LE(late[i].AtMs - onTime[i].AtMs, c.JitterMs) << "seed " << seed << ", line " << i;
      }
    }
  }
}

// A dot due while the chimes sound (12:00:54.202) keeps its instant and its
// length of 1100 ms.
TEST_F(SimulateTiming, TheAlarmChangesNoEdge) {
  const std::vector<std::string> text{"--set", "Texts1=EEEEEEEEEEEEEEEE", "--set", "DotLengthMs=1100"};
  std::vector<std::string> alarmed = text;
  alarmed.insert(alarmed.end(), {"--set", "AlarmSeconds=20"});
  const std::vector<Line> with = Simulate(alarmed, true);
  // Chimes are kept in this run too: one that sounded without AlarmSeconds would make its list
  // longer than the edges and fail the size check.
  const std::vector<Line> without = Simulate(text, true);
  std::size_t chimes = 0;
  std::vector<Line> edges;
  // With the chimes taken out, line i of the alarmed run must be line i of the plain one.
  for (const Line& l : with) {
    if (l.Event == "chime") ++chimes;
    else edges.push_back(l);
  }
  EXPECT_EQ(chimes, 3u);
  ASSERT_EQ(edges.size(), without.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(edges[i].AtMs, without[i].AtMs) << i << " " << without[i].Event;
    EXPECT_EQ(edges[i].Event, without[i].Event) << i;
  }
}

}  // namespace
}  // namespace vorel::testing_support
