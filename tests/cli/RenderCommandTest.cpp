// vorel-cli render against vorel-cli simulate: the WAV file carries every
// edge of the timeline on its sample, on its frequency.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hw/audio/SignalAnalysis.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vorel::testing_support::ReadSound;
using vorel::testing_support::ZeroCrossingHz;

constexpr std::int64_t PerMs = 48;

// Runs vorel-cli in dir; its stdout, and the exit status.
std::pair<int, std::string> Cli(const fs::path& dir, std::vector<std::string> args) {
  const fs::path out = dir / ".out";
  std::vector<char*> argv{const_cast<char*>(VOREL_CLI_PATH)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, VOREL_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {-1, ""};
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

struct Edge {
  std::int64_t Ms;  // since the simulated start, 12:00:00.000
  std::string Event;
};

std::vector<Edge> Timeline(const std::string& log) {
  std::vector<Edge> edges;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const int h = std::stoi(line.substr(0, 2)), m = std::stoi(line.substr(3, 2)), s = std::stoi(line.substr(6, 2));
    const int ms = std::stoi(line.substr(9, 3));
    edges.push_back({((h - 12) * 3600 + m * 60 + s) * 1000 + ms, line.substr(13)});
  }
  return edges;
}

struct Case {
  const char* Name;
  std::vector<std::string> Sets;
  const char* Audio;  // the [audio] section
  double ToneHz;      // with the PTT/DFCW line off
  double ShiftedHz;   // with it on (DFCW)
  std::int64_t RampSamples;
};

const Case Cases[] = {
    {"Qrss", {"Texts1=TEST", "DotLengthMs=1000"}, "tone_hz=1500.00\nramp_ms=20\n", 1500.00, 1500.00, 960},
    {"QrssHundredths", {"Texts1=EE", "DotLengthMs=2000"}, "tone_hz=800.37\nramp_ms=100\nlevel=0.9\n", 800.37,
     800.37, 4800},
    {"Dfcw", {"Texts1=NA", "DotLengthMs=2000", "DfcwMode=1", "ModeVariant=1", "KeyGapMs=500"},
     "tone_hz=1500.00\nshift_hz=5.00\n", 1500.00, 1505.00, 960},
    {"DfcwShiftBelow", {"Texts1=K", "DotLengthMs=1000", "DfcwMode=1", "ModeVariant=2", "KeyGapMs=200"},
     "tone_hz=1200.00\nshift_hz=-4.50\nramp_ms=40\n", 1200.00, 1195.50, 1920},
};

double Level(const Case& c) {
  const std::string audio = c.Audio;
  const auto at = audio.find("level=");
  return at == std::string::npos ? 0.5 : std::stod(audio.substr(at + 6));
}

double Peak(const vorel::testing_support::Sound& s, std::int64_t begin, std::int64_t end) {
  double peak = 0;
  for (std::int64_t n = begin; n < end; ++n) peak = std::max(peak, std::abs(s.Samples[static_cast<std::size_t>(n)]));
  return peak;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class Render : public testing::TestWithParam<Case> {};

TEST_P(Render, TheFileHoldsEveryKeyEdgeOfTheTimelineOnItsSample) {
  const Case& c = GetParam();
  vorel::testing_support::TempDir dir;
  std::ofstream(dir / "vorel.ini") << "[audio]\noutput=none\n" << c.Audio;
  // The settings, and vorel.ini beside them, in the test's folder only.
  std::vector<std::string> sim{"simulate", "--settings", (dir / "VOREL.SET").string()};
  for (const std::string& s : c.Sets) sim.insert(sim.end(), {"--set", s});
  std::vector<std::string> render = sim;
  render[0] = "render";
  render.insert(render.end(), {"--wav", "out.wav"});

  const auto [simStatus, log] = Cli(dir.Path(), sim);
  ASSERT_EQ(simStatus, 0);
  const auto [renderStatus, said] = Cli(dir.Path(), render);
  ASSERT_EQ(renderStatus, 0);
  const auto sound = ReadSound(dir / "out.wav");
  EXPECT_EQ(said, "out.wav: " + std::to_string(sound.Samples.size()) + " samples at 48000 Hz\n");
  EXPECT_EQ(sound.Rate, 48'000);

  const std::vector<Edge> edges = Timeline(log);
  ASSERT_EQ(edges.back().Event, "end");
  std::int64_t lastOff = 0;
  bool ptt = false;
  std::int64_t on = -1;
  int bursts = 0;
  const std::int64_t half = c.RampSamples / 2;
  const auto at = [&sound](std::int64_t n) { return sound.Samples[static_cast<std::size_t>(n)]; };
  for (const Edge& e : edges) {
    const std::int64_t n = e.Ms * PerMs;
    if (e.Event == "ptt on" || e.Event == "ptt off") ptt = e.Event == "ptt on";
    if (e.Event == "key on") {
      on = n;
      // Silent up to the first sample of the rise, sounding in it, at the level after it.
      EXPECT_EQ(at(n - half - 1), 0.0) << "rise at " << e.Ms;
      EXPECT_GT(Peak(sound, n - half, n - half + c.RampSamples / 10), 0.0) << "rise at " << e.Ms;
      EXPECT_NEAR(Peak(sound, n + half, n + half + 200), Level(c), 1e-3) << "rise at " << e.Ms;
    }
    if (e.Event == "key off") {
      ASSERT_GE(on, 0);
      ++bursts;
      const auto hz = ZeroCrossingHz(sound, on + half + 100, n - half - 100);
      ASSERT_TRUE(hz);
      EXPECT_NEAR(*hz, ptt ? c.ShiftedHz : c.ToneHz, 0.05) << "burst ending " << e.Ms;
      // Sounding to the end of the fall, silent after it.
      EXPECT_GT(Peak(sound, n + half - c.RampSamples / 10, n + half), 0.0) << "fall at " << e.Ms;
      EXPECT_EQ(at(n + half), 0.0) << "fall at " << e.Ms;
      lastOff = n;
    }
  }
  EXPECT_GE(bursts, 2);
  EXPECT_EQ(std::ssize(sound.Samples), std::max(edges.back().Ms * PerMs, lastOff + half));
}

INSTANTIATE_TEST_SUITE_P(Modes, Render, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

TEST(RenderCommand, WithoutAFileOrWithAnUnwritableOneSaysSo) {
  vorel::testing_support::TempDir dir;
  EXPECT_EQ(Cli(dir.Path(), {"render"}).first, 2);
  EXPECT_EQ(Cli(dir.Path(), {"render", "--wav", (dir / "no/such/folder.wav").string(), "--set", "Texts1=E"}).first,
            1);
}

}  // namespace
