#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "digital/BeaconMessage.h"
#include "digital/PeriodWav.h"
#include "digital/ReferenceTools.h"
#include "support/TempDir.h"

namespace vorel::digital {
namespace {

using testing_support::FindDecode;
using testing_support::RunTool;

const BeaconMessage Message{"G4ABC", "IO91", 37};

struct Case {
  const char* Name;
  DigitalMode Mode;
  double AudioHz;
  std::optional<double> SnrDb;  // nothing: no noise, at the default [audio] level
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class Decoders : public testing::TestWithParam<Case> {};

// The decoders find the message, its time and its frequency in what
// `vorel-cli render --rate 12000` writes. They report whole hertz (wsprd the frequency in MHz to
// 1 Hz), so each mode is rendered 0.3 Hz above one whole hertz and 0.3 Hz
// below the next: both read as that hertz only if the frequency is right
// within 0.2 Hz. In noise at the limit the decoders place the signal less
// finely (an FST4W-1800 symbol lasts 11 s); there the message must come
// through, and the decoder's own estimate of the SNR confirms the noise.
TEST_P(Decoders, FindTheMessageItsTimeAndItsFrequency) {
  const Case& c = GetParam();
  testing_support::TempDir dir;
  const bool wspr = IsWspr(c.Mode);
  std::ostringstream ini;
  ini.precision(12);
  ini << "[mode]\ndigital=1\n[digital]\nmode=" << ModeWord(c.Mode) << "\ncall=" << Message.Call
      << "\ngrid=" << Message.Grid << "\ndbm=" << Message.Dbm << "\naudio_hz=" << c.AudioHz << "\n";
  if (c.SnrDb) ini << "[audio]\nlevel=" << testing_support::LevelForSnr(*c.SnrDb) << "\n";
  std::ofstream(dir / "vorel.ini") << ini.str();
  const auto wav = dir / "period.wav";
  const auto render = RunTool({VOREL_CLI_PATH, "--settings", (dir / "VOREL.SET").string(), "render", "--wav",
                               wav.string(), "--rate", "12000"},
                              dir.Path(), 60);
  ASSERT_EQ(render.Status, 0) << render.Out;
  if (c.SnrDb) testing_support::AddNoise(wav);

  const std::string period = std::to_string(PeriodSeconds(c.Mode));
  const auto run = wspr ? RunTool({"wsprd", wav.string()}, dir.Path(), 240)
                        : RunTool({"jt9", "-W", "-p", period, "-f", "1500", "-F", "100", wav.string()}, dir.Path(), 240);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const auto decode = FindDecode(run.Out, MessageText(Message), wspr);
  ASSERT_TRUE(decode) << run.Out;
  EXPECT_EQ(decode->Hz, std::round(c.AudioHz)) << run.Out;
  if (c.SnrDb) {
    EXPECT_NEAR(decode->DtSeconds, 0.0, 0.5) << run.Out;
    EXPECT_NEAR(decode->SnrDb, *c.SnrDb, 3.0) << run.Out;
  } else {
    EXPECT_NEAR(decode->DtSeconds, 0.0, 0.1) << run.Out;
  }
}

// WSPR's limit is about -28 dB in 2500 Hz, FST4W's -32 (120 s) to -44 dB
// (1800 s); the noisy cases are 1 dB above. The FST4W-900 and -1800 cases
// take the longest, 5 to 20 s each (the decoder searches a long file).
const Case Cases[] = {
    {"Wspr2Above", DigitalMode::Wspr2, 1500.3, std::nullopt},
    {"Wspr2Below", DigitalMode::Wspr2, 1500.7, std::nullopt},
    {"Wspr2Noise", DigitalMode::Wspr2, 1500.0, -27.0},
    {"Fst4w120Above", DigitalMode::Fst4w120, 1500.3, std::nullopt},
    {"Fst4w120Below", DigitalMode::Fst4w120, 1500.7, std::nullopt},
    {"Fst4w120Noise", DigitalMode::Fst4w120, 1500.0, -31.0},
    {"Fst4w300Above", DigitalMode::Fst4w300, 1500.3, std::nullopt},
    {"Fst4w300Below", DigitalMode::Fst4w300, 1500.7, std::nullopt},
    {"Fst4w300Noise", DigitalMode::Fst4w300, 1500.0, -35.0},
    {"Fst4w900Above", DigitalMode::Fst4w900, 1500.3, std::nullopt},
    {"Fst4w900Below", DigitalMode::Fst4w900, 1500.7, std::nullopt},
    {"Fst4w900Noise", DigitalMode::Fst4w900, 1500.0, -40.0},
    {"Fst4w1800Above", DigitalMode::Fst4w1800, 1500.3, std::nullopt},
    {"Fst4w1800Below", DigitalMode::Fst4w1800, 1500.7, std::nullopt},
    {"Fst4w1800Noise", DigitalMode::Fst4w1800, 1500.0, -43.0},
};
INSTANTIATE_TEST_SUITE_P(Digital, Decoders, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vorel::digital
