// vorel-cli render against vorel-cli simulate: the WAV file carries every
// edge of the timeline on its sample, on its frequency.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <numbers>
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

// Runs vorel-cli in dir; its stdout, and the exit status; its stderr into *err when asked.
std::pair<int, std::string> Cli(const fs::path& dir, std::vector<std::string> args, std::string* err = nullptr) {
  const fs::path out = dir / ".out";
  const fs::path errors = dir / ".err";
  std::vector<char*> argv{const_cast<char*>(VOREL_CLI_PATH)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (err != nullptr) posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, VOREL_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {-1, ""};
  int status = 0;
  waitpid(pid, &status, 0);
  const auto read = [](const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  if (err != nullptr) *err = read(errors);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out)};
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

// simulate's event log and render's WAV file (out.wav) of the same settings,
// and vorel.ini beside them, in the test's folder only.
struct Rendered {
  std::string Log;
  int RenderStatus = 0;
  std::string Said;
};

Rendered SimulateAndRender(const fs::path& dir, const std::vector<std::string>& sets, const std::string& ini) {
  std::ofstream(dir / "vorel.ini") << ini;
  std::vector<std::string> sim{"simulate", "--settings", (dir / "VOREL.SET").string()};
  for (const std::string& s : sets) sim.insert(sim.end(), {"--set", s});
  std::vector<std::string> render = sim;
  render[0] = "render";
  render.insert(render.end(), {"--wav", "out.wav"});
  const auto [simStatus, log] = Cli(dir, sim);
  EXPECT_EQ(simStatus, 0);
  const auto [renderStatus, said] = Cli(dir, render);
  return {log, renderStatus, said};
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class Render : public testing::TestWithParam<Case> {};

TEST_P(Render, TheFileHoldsEveryKeyEdgeOfTheTimelineOnItsSample) {
  const Case& c = GetParam();
  vorel::testing_support::TempDir dir;
  const auto [log, renderStatus, said] =
      SimulateAndRender(dir.Path(), c.Sets, std::string("[audio]\noutput=none\n") + c.Audio);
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

// FSKCW: one carrier from the first element to the end of the text, on the
// mark (tone_hz) while the Morse key is down and on the space (tone_hz +
// shift_hz) while it is up, as the PTT/DFCW line says; FSK reverse swaps
// them (the line on, so the shifted tone, for the mark).
struct FskcwCase {
  const char* Name;
  std::vector<std::string> Sets;
  const char* Audio;
  double MarkHz;
  double SpaceHz;
  bool SpaceOnPtt;  // the PTT/DFCW line is on for the space (FSK normal)
};

const FskcwCase FskcwCases[] = {
    {"Normal", {"Texts1=EN", "DotLengthMs=1000"}, "tone_hz=1500.00\nshift_hz=5.00\n", 1500.00, 1505.00, true},
    {"ReverseShiftBelow", {"Texts1=TE", "DotLengthMs=1000", "FskNormal=0", "ModeVariant=2"},
     "tone_hz=700.25\nshift_hz=-3.50\nramp_ms=50\n", 696.75, 700.25, false},
};

void PrintTo(const FskcwCase& c, std::ostream* os) { *os << c.Name; }

class RenderFskcw : public testing::TestWithParam<FskcwCase> {};

TEST_P(RenderFskcw, OneCarrierOnTheMarkAndTheSpaceAsTheLinesSay) {
  const FskcwCase& c = GetParam();
  vorel::testing_support::TempDir dir;
  const Rendered rendered =
      SimulateAndRender(dir.Path(), c.Sets, std::string("[mode]\nfskcw=1\n[audio]\noutput=none\n") + c.Audio);
  ASSERT_EQ(rendered.RenderStatus, 0);
  const std::string& log = rendered.Log;
  const auto sound = ReadSound(dir / "out.wav");

  // The key line once on and once off around the whole text; the PTT/DFCW line switching in between.
  std::vector<std::int64_t> keyOn, keyOff;
  std::vector<std::pair<std::int64_t, bool>> ptt;  // sample, on
  for (const Edge& e : Timeline(log)) {
    const std::int64_t n = e.Ms * PerMs;
    if (e.Event == "key on") keyOn.push_back(n);
    else if (e.Event == "key off") keyOff.push_back(n);
    else if (e.Event == "ptt on" || e.Event == "ptt off") ptt.emplace_back(n, e.Event == "ptt on");
  }
  ASSERT_EQ(keyOn.size(), 1u);
  ASSERT_EQ(keyOff.size(), 1u);
  ASSERT_GE(ptt.size(), 4u);
  const std::int64_t on = keyOn.front(), off = keyOff.front();
  // The mark of each element of QRSS timing: a dot 1 s, a dash ModeVariant s.
  bool line = !c.SpaceOnPtt;  // the line on the first element's mark
  std::int64_t from = on;
  std::vector<std::int64_t> marks;
  const auto segment = [&](std::int64_t to) {
    const bool space = line == c.SpaceOnPtt;
    const auto hz = ZeroCrossingHz(sound, from + 2000, to - 2000);
    ASSERT_TRUE(hz) << from;
    EXPECT_NEAR(*hz, space ? c.SpaceHz : c.MarkHz, 0.05) << "from sample " << from;
    if (!space) marks.push_back((to - from) / PerMs);
  };
  for (const auto& [n, level] : ptt) {
    if (n >= off || n <= on) continue;  // the end: the line falls with the key
    segment(n);
    from = n;
    line = level;
  }
  segment(off);
  EXPECT_EQ(marks.front() % 1000, 0);
  for (const std::int64_t ms : marks) EXPECT_TRUE(ms == 1000 || ms == 2000 || ms == 3000) << ms;

  // Never a gap in the carrier, and not one sample-to-sample jump beyond the
  // steepest slope of the higher tone: each shift keeps the phase.
  const double level = 0.5;
  const double steepest = level * 2 * std::numbers::pi * std::max(c.MarkHz, c.SpaceHz) / 48'000;
  const std::int64_t ramp = 48 * (std::string(c.Audio).find("ramp_ms=50") == std::string::npos ? 20 : 50);
  for (std::int64_t n = on + ramp / 2; n + 480 < off - ramp / 2; n += 480)
    ASSERT_NEAR(Peak(sound, n, n + 480), level, 2e-3) << "carrier at sample " << n;
  double jump = 0;
  for (std::int64_t n = on + ramp; n < off - ramp; ++n)
    jump = std::max(jump, std::abs(sound.Samples[static_cast<std::size_t>(n + 1)] - sound.Samples[static_cast<std::size_t>(n)]));
  EXPECT_LE(jump, steepest * 1.01 + 1.0 / 32768);
  EXPECT_EQ(sound.Samples[static_cast<std::size_t>(on - ramp / 2 - 1)], 0.0);
  EXPECT_EQ(sound.Samples[static_cast<std::size_t>(off + ramp / 2)], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Fskcw, RenderFskcw, testing::ValuesIn(FskcwCases),
                         [](const testing::TestParamInfo<FskcwCase>& info) { return std::string(info.param.Name); });

TEST(RenderCommand, WithoutAFileOrWithAnUnwritableOneSaysSo) {
  vorel::testing_support::TempDir dir;
  EXPECT_EQ(Cli(dir.Path(), {"render"}).first, 2);
  EXPECT_EQ(Cli(dir.Path(), {"render", "--wav", (dir / "no/such/folder.wav").string(), "--set", "Texts1=E"}).first,
            1);
}

// The longest --for simulate takes (a year) would be a WAV of terabytes and
// fill the memory first: render cuts it to a week and says so, before it
// writes (here into a full disk, so the test writes nothing).
TEST(RenderCommand, ALongerRunThanAWeekIsCutAndSaid) {
  vorel::testing_support::TempDir dir;
  std::string err;
  const auto [status, out] = Cli(dir.Path(),
                                 {"render", "--settings", (dir / "VOREL.SET").string(), "--set", "Texts1=E", "--set",
                                  "RepeatCount=0", "--set", "RepeatInterval=1", "--for", "31622400", "--wav", "/dev/full"},
                                 &err);
  EXPECT_EQ(status, 1) << "the full disk";
  EXPECT_NE(err.find("--for 31622400 is cut to 604800 s: a WAV file holds at most 7 days"), std::string::npos) << err;
}

// A value of [audio] that cannot sound stops render (and run) before a
// sample is written, and says which file, key and value.
TEST(RenderCommand, RefusesEveryBadAudioValueByName) {
  const std::pair<const char*, const char*> cases[] = {
      {"tone_hz=1500,37\n", "tone_hz=1500,37: "},
      {"tone_hz=1e3\n", "tone_hz=1e3: "},
      {"tone_hz=19999.99\nshift_hz=5\n", "shift_hz=5: tone_hz 19999.99 + shift_hz 5.00 = 20004.99 Hz"},
      {"tone_hz=12\nshift_hz=-5\n", "shift_hz=-5: "},
      {"ramp_ms=600\n", "ramp_ms=600: "},
      {"ramp_ms=-5\n", "ramp_ms=-5: "},
      {"level=1.5\n", "level=1.5: "},
      {"level=-0.1\n", "level=-0.1: "},
      {"glide_ms=1000\n", "glide_ms=1000: "},
  };
  for (const auto& [ini, named] : cases) {
    vorel::testing_support::TempDir dir;
    std::ofstream(dir / "vorel.ini") << "[audio]\n" << ini;
    std::string err;
    const auto [status, out] =
        Cli(dir.Path(), {"render", "--settings", (dir / "VOREL.SET").string(), "--set", "Texts1=E", "--wav", "out.wav"},
            &err);
    EXPECT_EQ(status, 2) << ini;
    EXPECT_NE(err.find((dir / "vorel.ini").string() + ": [audio] " + named), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "out.wav")) << ini;
  }
}

// The sound card is told its edges ahead and plays them on their instants,
// however late the ticks that confirm them: render --jitter writes the same file.
TEST(RenderCommand, LateTicksMoveNoEdgeOfTheSoundCard) {
  vorel::testing_support::TempDir dir;
  std::ofstream(dir / "vorel.ini") << "[audio]\ntone_hz=1500\n";
  const std::vector<std::string> base{"render", "--settings", (dir / "VOREL.SET").string(), "--set", "Texts1=TEST",
                                      "--set", "DotLengthMs=300"};
  auto onTime = base;
  onTime.insert(onTime.end(), {"--wav", "on-time.wav"});
  auto late = base;
  late.insert(late.end(), {"--wav", "late.wav", "--jitter", "90", "--seed", "7"});
  ASSERT_EQ(Cli(dir.Path(), onTime).first, 0);
  ASSERT_EQ(Cli(dir.Path(), late).first, 0);
  EXPECT_EQ(ReadSound(dir / "late.wav").Samples, ReadSound(dir / "on-time.wav").Samples);
  auto tooLate = base;
  tooLate.insert(tooLate.end(), {"--wav", "too-late.wav", "--jitter", "901"});
  EXPECT_EQ(Cli(dir.Path(), tooLate).first, 2);
}

// 200 ms dots with a 500 ms ramp: limited to 100 ms, said so, and every dot
// reaches the level and every gap falls to silence.
TEST(RenderCommand, ARampLongerThanHalfADotIsLimitedAndSaid) {
  vorel::testing_support::TempDir dir;
  std::ofstream(dir / "vorel.ini") << "[audio]\ntone_hz=1500\nramp_ms=500\nlevel=0.5\n";
  const auto [status, out] = Cli(dir.Path(), {"render", "--settings", (dir / "VOREL.SET").string(), "--set",
                                              "Texts1=EEE", "--set", "DotLengthMs=200", "--wav", "out.wav"});
  ASSERT_EQ(status, 0);
  EXPECT_NE(out.find("Warning=[audio] ramp_ms=500 is limited to 100 ms: half of the text's dots (200 ms)"),
            std::string::npos)
      << out;
  const auto sound = ReadSound(dir / "out.wav");
  const auto [simStatus, log] = Cli(dir.Path(), {"simulate", "--settings", (dir / "VOREL.SET").string(), "--set",
                                                 "Texts1=EEE", "--set", "DotLengthMs=200"});
  ASSERT_EQ(simStatus, 0);
  const std::vector<Edge> edges = Timeline(log);
  int dots = 0;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    if (edges[i].Event != "key on" || edges[i + 1].Event != "key off") continue;
    const std::int64_t middle = (edges[i].Ms + edges[i + 1].Ms) / 2 * PerMs;
    EXPECT_NEAR(Peak(sound, middle - 10 * PerMs, middle + 10 * PerMs), 0.5, 2e-3) << "dot at " << edges[i].Ms;
    if (i + 2 < edges.size() && edges[i + 2].Event == "key on") {
      const std::int64_t gap = (edges[i + 1].Ms + edges[i + 2].Ms) / 2 * PerMs;
      EXPECT_LT(Peak(sound, gap - 10 * PerMs, gap + 10 * PerMs), 1e-3) << "gap after " << edges[i + 1].Ms;
    }
    ++dots;
  }
  EXPECT_EQ(dots, 3);
}

}  // namespace
