// vorel-cli render --timetable against simulate --timetable and the real
// decoders: the cycle's WAV file holds each Morse slot's edges on their
// samples, each digital slot's period where a decoder finds its message,
// and silence between the slots.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "cli/CliRunner.h"
#include "digital/ReferenceTools.h"
#include "hw/audio/SignalAnalysis.h"

namespace {

namespace fs = std::filesystem;
using vorel::testing_support::Result;
using vorel::testing_support::Sound;
using VorelCli = vorel::testing_support::VorelCli;

constexpr std::int64_t Rate = 12'000;  // what the decoders read
constexpr std::int64_t PerMs = Rate / 1000;
constexpr std::int64_t Noon = 12 * 3'600'000;
// [audio] ramp_ms=20 at 12 kHz.
constexpr std::int64_t RampSamples = 240;

const char* const Digital = "[digital]\nmode=wspr-2\ncall=G4ABC\ngrid=IO91\ndbm=37\naudio_hz=1500.7\n";

// A 10-minute cycle of four modes; the WSPR slot's own power and frequency
// tell its period from the FST4W one's.
const char* const ShortCycle =
    "[timetable]\n"
    "cycle=10\n"
    "slot=00:00 qrss ratio=3 dot=1000 text=1\n"
    "slot=04:00 wspr-2 dbm=30 audio_hz=1480.3\n"
    "slot=06:00 fst4w-120\n"
    "slot=08:00 dfcw dot=1000 gap=200 text=1\n";

struct LogLine {
  std::int64_t Ms;  // into the cycle that starts at noon
  std::string Event;
};

std::vector<LogLine> Log(const std::string& out) {
  std::vector<LogLine> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const int h = std::stoi(line.substr(0, 2)), m = std::stoi(line.substr(3, 2)),
              s = std::stoi(line.substr(6, 2));
    lines.push_back({((h * 60 + m) * 60 + s) * 1000 + std::stoi(line.substr(9, 3)) - Noon, line.substr(13)});
  }
  return lines;
}

double Peak(const Sound& s, std::int64_t begin, std::int64_t end) {
  double peak = 0;
  for (std::int64_t n = std::max<std::int64_t>(begin, 0);
       n < std::min<std::int64_t>(end, std::ssize(s.Samples)); ++n)
    peak = std::max(peak, std::abs(s.Samples[static_cast<std::size_t>(n)]));
  return peak;
}

// Samples [begin, end) of a sound as a WAV file of its own, as a receiver records a period.
void Cut(const Sound& s, std::int64_t begin, std::int64_t end, const fs::path& path) {
  SF_INFO info{};
  info.samplerate = s.Rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  const auto frames = static_cast<sf_count_t>(end - begin);
  EXPECT_EQ(sf_writef_double(file, s.Samples.data() + begin, frames), frames);
  EXPECT_EQ(sf_close(file), 0);
}

class TimetableRender : public VorelCli {
 protected:
  TimetableRender() {
    std::ofstream(SettingsFolder() / "vorel.ini") << Digital;
    std::ofstream(FDir / "tt.ini") << ShortCycle;
  }
  Result Run(std::vector<std::string> args) {
    args.insert(args.end(), {"--set", "Texts1=TEST DE G4ABC"});
    return Cli(args);
  }
};

// The checks take the cycle; each digital slot's period, cut from the file
// at its boundary, is decoded with its own message at its own frequency, 1 s
// into the period; each Morse edge of simulate lies on its sample; between
// the slots the file is silent.
TEST_F(TimetableRender, ACycleDecodesAndKeysAsSimulateDoes) {
  const Result plan = Run({"duration", "--timetable", "tt.ini"});
  ASSERT_EQ(plan.Status, 0) << plan.Err;
  EXPECT_EQ(plan.Err, "");
  const Result sim = Run({"simulate", "--timetable", "tt.ini"});
  ASSERT_EQ(sim.Status, 0) << sim.Err;
  const Result render = Run({"render", "--timetable", "tt.ini", "--wav", "cycle.wav", "--rate", "12000"});
  ASSERT_EQ(render.Status, 0) << render.Err;
  const Sound sound = vorel::testing_support::ReadSound(FDir / "cycle.wav");
  ASSERT_EQ(sound.Rate, Rate);
  ASSERT_EQ(std::ssize(sound.Samples), 600 * Rate);
  EXPECT_EQ(render.Out.substr(0, render.Out.find('\n')),
            "cycle.wav: 7200000 samples at 12000 Hz, 12:00:00.000 to 12:10:00.000 UTC");

  struct Period {
    std::int64_t BoundaryS;
    const char* Mode;
    const char* Message;
    double Hz;
  };
  const Period periods[] = {{240, "wspr-2", "G4ABC IO91 30", 1480.3},
                            {360, "fst4w-120", "G4ABC IO91 37", 1500.7}};
  for (const Period& p : periods) {
    const fs::path wav = FDir / (std::string(p.Mode) + ".wav");
    Cut(sound, p.BoundaryS * Rate, (p.BoundaryS + 120) * Rate, wav);
    const bool wspr = std::string(p.Mode) == "wspr-2";
    const auto run =
        wspr ? vorel::testing_support::RunTool({"wsprd", wav.string()}, FDir.Path(), 120)
             : vorel::testing_support::RunTool(
                   {"jt9", "-W", "-p", "120", "-f", "1500", "-F", "100", wav.string()}, FDir.Path(), 120);
    ASSERT_EQ(run.Status, 0) << run.Out;
    const auto decode = vorel::testing_support::FindDecode(run.Out, p.Message, wspr);
    ASSERT_TRUE(decode) << p.Mode << ": " << run.Out;
    EXPECT_EQ(decode->Hz, std::round(p.Hz)) << run.Out;
    EXPECT_NEAR(decode->DtSeconds, 0.0, 0.1) << run.Out;
  }

  // Each Morse edge on its sample: silent up to its rise, sounding in it;
  // sounding to the end of its fall, silent after; each element on the tone
  // of its mode (DFCW: the dash shifted 5 Hz up, as the PTT/DFCW line says).
  // A digital slot sounds from its key on to its key off.
  const std::int64_t half = RampSamples / 2;
  constexpr std::int64_t DigitalFall = 10 * PerMs;
  bool morse = false;
  bool dfcw = false;
  bool ptt = false;
  std::int64_t on = 0;
  int edges = 0;
  std::int64_t quietFrom = 0;  // where the last sound ended
  for (const LogLine& line : Log(sim.Out)) {
    const std::int64_t n = line.Ms * PerMs;
    if (line.Event.starts_with("slot ")) {
      dfcw = line.Event.find(" dfcw ") != std::string::npos;
      morse = dfcw || line.Event.find(" qrss ") != std::string::npos;
    } else if (line.Event == "ptt on" || line.Event == "ptt off") {
      ptt = line.Event == "ptt on";
    } else if (line.Event == "key on") {
      ++edges;
      on = n;
      EXPECT_EQ(Peak(sound, quietFrom, morse ? n - half : n), 0.0) << "before the rise at " << line.Ms;
      if (morse) {
        EXPECT_GT(Peak(sound, n - half, n - half + RampSamples / 10), 0.0) << "rise at " << line.Ms;
      }
      EXPECT_GT(Peak(sound, n, n + 2 * half), 0.0) << "rise at " << line.Ms;
    } else if (line.Event == "key off") {
      ++edges;
      EXPECT_GT(Peak(sound, n - 2 * half, n), 0.0) << "fall at " << line.Ms;
      if (morse) {
        EXPECT_GT(Peak(sound, n + half - RampSamples / 10, n + half), 0.0) << "fall at " << line.Ms;
        const auto hz = vorel::testing_support::ZeroCrossingHz(sound, on + half + 50, n - half - 50);
        ASSERT_TRUE(hz) << "element ending " << line.Ms;
        EXPECT_NEAR(*hz, dfcw && ptt ? 1505.0 : 1500.0, 0.05) << "element ending " << line.Ms;
      }
      quietFrom = morse ? n + half : n + DigitalFall;
    }
  }
  EXPECT_EQ(Peak(sound, quietFrom, std::ssize(sound.Samples)), 0.0) << "after the last slot";
  // "TEST DE G4ABC": 28 dots and dashes (T E S T, D E, G 4 A B C: 1 1 3 1, 3 1, 3 5 2 4 4) in
  // each Morse slot, each a rise and a fall; each digital slot a key on and off.
  EXPECT_EQ(edges, 2 * 2 * 28 + 2 * 2);
}

// A part of the cycle is the same samples as the whole cycle's there, a
// digital slot already under way at the start sounding as it would have.
TEST_F(TimetableRender, APartIsTheCyclesSamplesThere) {
  const Result whole = Run({"render", "--timetable", "tt.ini", "--wav", "whole.wav", "--rate", "12000"});
  ASSERT_EQ(whole.Status, 0) << whole.Err;
  const Result part = Run({"render", "--timetable", "tt.ini", "--wav", "part.wav", "--rate", "12000",
                           "--from", "05:00", "--to", "06:30"});
  ASSERT_EQ(part.Status, 0) << part.Err;
  EXPECT_EQ(part.Out,
            "part.wav: 1080000 samples at 12000 Hz, 12:05:00.000 to 12:06:30.000 UTC\n"
            "Slot=12:04:00.000 under way at the start: 04:00 wspr-2 dbm=30 audio_hz=1480.3\n"
            "Slot=12:06:00.000 at sample 720000: 06:00 fst4w-120\n"
            "Warning=tt.ini line 6 slot=08:00 dfcw dot=1000 gap=200 text=1: the start is not aligned to a "
            "frame: the "
            "transmission starts at 00:08:00, inside a 10-minute frame\n");
  const Sound all = vorel::testing_support::ReadSound(FDir / "whole.wav");
  const Sound cut = vorel::testing_support::ReadSound(FDir / "part.wav");
  ASSERT_EQ(std::ssize(cut.Samples), 90 * Rate);
  EXPECT_GT(Peak(cut, 0, 10 * Rate), 0.0);  // the WSPR slot sounds at 05:00
  const auto from = all.Samples.begin() + 300 * Rate;
  EXPECT_TRUE(std::equal(cut.Samples.begin(), cut.Samples.end(), from));
}

// The last slot runs on into the next cycle: the file of a cycle begins with
// the one before's still sending, its edges on their samples as simulate
// keys them for that cycle, then silence to the first slot of its own.
TEST_F(TimetableRender, ASlotRunningIntoTheNextCycleSoundsAtItsStart) {
  std::ofstream(FDir / "over.ini") << "[timetable]\ncycle=10\nslot=02:00 wspr-2\n"
                                      "slot=09:00 qrss ratio=3 dot=1000 text=1\n";
  const Result plan = Run({"duration", "--timetable", "over.ini"});
  ASSERT_EQ(plan.Status, 0) << plan.Err;
  const Result before = Run({"simulate", "--timetable", "over.ini", "--at", "11:55:00"});
  ASSERT_EQ(before.Status, 0) << before.Err;
  const Result render = Run({"render", "--timetable", "over.ini", "--wav", "over.wav", "--rate", "12000"});
  ASSERT_EQ(render.Status, 0) << render.Err;
  EXPECT_EQ(render.Out.substr(0, render.Out.find("Warning=")),
            "over.wav: 7200000 samples at 12000 Hz, 12:00:00.000 to 12:10:00.000 UTC\n"
            "Slot=11:59:00.000 under way at the start: 09:00 qrss ratio=3 dot=1000 text=1\n"
            "Slot=12:02:00.000 at sample 1440000: 02:00 wspr-2\n"
            "Slot=12:09:00.000 at sample 6480000: 09:00 qrss ratio=3 dot=1000 text=1\n");
  const Sound sound = vorel::testing_support::ReadSound(FDir / "over.wav");
  const std::int64_t half = RampSamples / 2;
  std::int64_t quietFrom = 0;
  int edges = 0;
  for (const LogLine& line : Log(before.Out)) {
    const std::int64_t n = line.Ms * PerMs;
    if (n - half < 0 || (line.Event != "key on" && line.Event != "key off")) continue;
    ++edges;
    if (line.Event == "key on") {
      EXPECT_EQ(Peak(sound, quietFrom, n - half), 0.0) << "before the rise at " << line.Ms;
      EXPECT_GT(Peak(sound, n - half, n - half + RampSamples / 10), 0.0) << "rise at " << line.Ms;
    } else {
      EXPECT_GT(Peak(sound, n + half - RampSamples / 10, n + half), 0.0) << "fall at " << line.Ms;
      quietFrom = n + half;
    }
  }
  EXPECT_GT(edges, 10);
  EXPECT_GT(quietFrom, 30 * Rate);  // "TEST DE G4ABC" at 1 s dots ends some 40 s into the cycle
  EXPECT_EQ(Peak(sound, quietFrom, 121 * Rate), 0.0);  // until the WSPR slot's first symbol
  EXPECT_GT(Peak(sound, 121 * Rate, 122 * Rate), 0.0);
}

// vorel.ini's [timetable] with enabled=1 is what render and preview show,
// as duration and simulate do; the one text is not rendered in its place.
TEST_F(TimetableRender, RenderAndPreviewFollowAnEnabledTimetable) {
  std::ofstream(SettingsFolder() / "vorel.ini") << ShortCycle << "enabled=1\n" << Digital;
  const Result render = Run({"render", "--wav", "on.wav", "--rate", "12000"});
  ASSERT_EQ(render.Status, 0) << render.Err;
  EXPECT_EQ(render.Out.substr(0, render.Out.find('\n')),
            "on.wav: 7200000 samples at 12000 Hz, 12:00:00.000 to 12:10:00.000 UTC");
  const Result preview = Run({"preview", "--png", "on.png"});
  ASSERT_EQ(preview.Status, 0) << preview.Err;
  EXPECT_TRUE(fs::exists(FDir / "on.png"));

  std::ofstream(SettingsFolder() / "vorel.ini") << ShortCycle << "enabled=0\n";
  const Result off = Run({"render", "--wav", "off.wav"});
  ASSERT_EQ(off.Status, 0) << off.Err;
  EXPECT_EQ(off.Out.find("UTC"), std::string::npos) << off.Out;
}

TEST_F(TimetableRender, RefusesWhatItCannotRender) {
  std::ofstream(FDir / "bad.ini") << "[timetable]\ncycle=10\nslot=00:00 qrss text=3\n";
  std::ofstream(FDir / "day.ini") << "[timetable]\ncycle=1440\nslot=00:00 wspr-2\nslot=720:00 fst4w-120\n";
  struct Case {
    std::vector<std::string> Args;
    std::string Err;
  };
  const Case cases[] = {
      {{"render", "--timetable", "bad.ini", "--wav", "x.wav"},
       "vorel-cli: bad.ini line 3 slot=00:00 qrss text=3: text 3 is empty\n"},
      {{"preview", "--timetable", "bad.ini", "--png", "x.png"},
       "vorel-cli: bad.ini line 3 slot=00:00 qrss text=3: text 3 is empty\n"},
      {{"render", "--timetable", "day.ini", "--wav", "x.wav"},
       "vorel-cli: render of 00:00 to 1440:00 of the cycle at 48000 Hz: a WAV file of 8294 MB, more than the "
       "1 GiB "
       "(1074 MB) render writes of a cycle; choose a part of it with --from and --to, or a lower --rate\n"},
      {{"render", "--timetable", "tt.ini", "--wav", "x.wav", "--from", "10:01"},
       "vorel-cli: --from takes MM:SS into the cycle, from 00:00 to 10:00, not '10:01'\n"},
      {{"preview", "--timetable", "tt.ini", "--png", "x.png", "--to", "5"},
       "vorel-cli: --to takes MM:SS into the cycle, from 00:00 to 10:00, not '5'\n"},
      {{"render", "--timetable", "tt.ini", "--wav", "x.wav", "--from", "06:00", "--to", "06:00"},
       "vorel-cli: --to 06:00 is not after --from 06:00\n"},
      {{"render", "--timetable", "tt.ini", "--wav", "x.wav", "--later", "120000"},
       "vorel-cli: render --later is for one text: a timetable's slots start at their instants in one cycle "
       "of UTC\n"},
      {{"preview", "--timetable", "tt.ini", "--png", "x.png", "--jitter", "5"},
       "vorel-cli: preview --jitter is for one text: a timetable's slots start at their instants in one "
       "cycle of "
       "UTC\n"},
      {{"render", "--wav", "x.wav", "--from", "01:00"},
       "vorel-cli: render --from is for a timetable's cycle (--timetable, or [timetable] enabled=1)\n"},
      {{"preview", "--png", "x.png", "--to", "01:00"},
       "vorel-cli: preview --to is for a timetable's cycle (--timetable, or [timetable] enabled=1)\n"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Args[2];
    EXPECT_EQ(r.Err, c.Err) << c.Args[2];
    EXPECT_FALSE(fs::exists(FDir / "x.wav"));
    EXPECT_FALSE(fs::exists(FDir / "x.png"));
  }
  // A day's cycle in parts: what a listener hears at noon.
  const Result part =
      Run({"render", "--timetable", "day.ini", "--wav", "noon.wav", "--from", "720:00", "--to", "722:00"});
  ASSERT_EQ(part.Status, 0) << part.Err;
  EXPECT_NE(part.Out.find("Slot=12:00:00.000 at sample 0: 720:00 fst4w-120\n"), std::string::npos)
      << part.Out;
  // Its last minutes, to the day's end.
  const Result last =
      Run({"render", "--timetable", "day.ini", "--wav", "late.wav", "--from", "1438:00", "--to", "1440:00"});
  ASSERT_EQ(last.Status, 0) << last.Err;
  EXPECT_EQ(last.Out, "late.wav: 5760000 samples at 48000 Hz, 23:58:00.000 to 00:00:00.000 UTC\n");
}

}  // namespace
