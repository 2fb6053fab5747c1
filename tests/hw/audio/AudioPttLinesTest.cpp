// The port's lines beside the sound card: one of them keys the transmitter's
// PTT around the whole transmission, in every mode, through the runtime on
// the simulated clock.

#include <gtest/gtest.h>

#include <optional>

#include "hw/audio/AudioPttLines.h"
#include "runtime/ForwardingFactory.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/SideConfig.h"
#include "support/DigitalSettings.h"
#include "support/Recorders.h"

namespace vorel::testing {
namespace {

// The recording factory, with its port behind the sound card's PTT mapping;
// the engine's own lines are recorded beside it as the output "engine".
class PttFactory final : public RecordersInside, public runtime::ForwardingFactory {
 public:
  // The recorders are the first base, so Inner is already constructed when ForwardingFactory is
  // handed it; swapping the two bases would break that.
  explicit PttFactory(settings::AudioPtt ptt) : ForwardingFactory(Inner), FPtt(ptt) {}
  std::unique_ptr<hw::IOutput> NewPort(const settings::PortRef& port, const settings::SideConfig& side) override {
    // The recorder sits inside the mapping, so the log shows the lines as they leave the mapping,
    // not as the engine asked for them.
    return std::make_unique<hw::audio::AudioPttLines>(Inner.NewPort(port, side), FPtt);
  }
  // Writes into the same log as the port, so the two sets of times can be compared directly.
  std::vector<std::unique_ptr<hw::IOutput>> NewOutputs(const settings::SideConfig&) override {
    std::vector<std::unique_ptr<hw::IOutput>> outputs;
    outputs.push_back(std::make_unique<RecordingOutput>(Inner.Log, "engine"));
    return outputs;
  }

 private:
  settings::AudioPtt FPtt;
};

// The runtime over that factory, a transmission started now.
struct PttRun {
  explicit PttRun(settings::AudioPtt ptt) : Factory(ptt) {}
  void Transmit(const settings::KeyerSettings& s) {
    ASSERT_TRUE(Runtime.OpenPort(settings::PortRef::Of(1)));
    Run.KeyFormMode = settings::KeyFormMode::Transmit;
    Run.StartNow = true;
    Runtime.Activate(s);
    Runtime.SetupTransmit();
  }
  PttFactory Factory;
  settings::RunState Run;
  settings::SideConfig Side;
  runtime::TransmitterRuntime Runtime{Factory, Run, Side};
};

// Where a line of one output was on, as [from, to) spans of the simulated clock.
struct Span {
  // To is -1 when the line was still on at the end of the log.
  std::int64_t From, To;
};
// Pairs the first "on" with the next "off" and skips repeats of either: on at 100, on at 200, off
// at 300, off at 400 gives the one span [100, 300).
std::vector<Span> OnSpans(const SwitchLog& log, const std::string& output, const std::string& line) {
  std::vector<Span> spans;
  std::optional<std::int64_t> since;
  for (const SwitchRecord& r : log.Records) {
    if (r.Output != output) continue;
    if (r.Call == line + " on" && !since) since = r.AtMs;
    if (r.Call == line + " off" && since) {
      spans.push_back({*since, r.AtMs});
      since.reset();
    }
  }
  // An end of -1 lies below every real clock time, so a PTT left on fails the comparison with a
  // last element that did end.
  if (since) spans.push_back({*since, -1});
  return spans;
}

// Neither flag set means QRSS; no case sets both.
struct Case {
  const char* Name;
  bool Dfcw;
  bool Fskcw;
  settings::AudioPtt Ptt;
};

const Case Cases[] = {
    {"QrssOnThePttLine", false, false, settings::AudioPtt::PttLine},
    {"QrssOnTheKeyLine", false, false, settings::AudioPtt::KeyLine},
    {"DfcwOnThePttLine", true, false, settings::AudioPtt::PttLine},
    {"DfcwOnTheKeyLine", true, false, settings::AudioPtt::KeyLine},
    {"FskcwOnThePttLine", false, true, settings::AudioPtt::PttLine},
    {"FskcwOnTheKeyLine", false, true, settings::AudioPtt::KeyLine},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class PttAroundTheText : public ::testing::TestWithParam<Case> {};

TEST_P(PttAroundTheText, OneSpanOverEveryElementAndTheIdentifications) {
  const Case& c = GetParam();
  PttRun ptt(c.Ptt);
  PttFactory& factory = ptt.Factory;
  settings::KeyerSettings s;
  s.DfcwMode = c.Dfcw;
  s.FskcwMode = c.Fskcw;
  s.ModeVariant = c.Dfcw ? 1 : 3;
  s.DotLengthMs = 1000;
  s.KeyGapMs = c.Dfcw ? 200 : 0;
  s.SetText(1, "ETE");
  s.StopId = settings::IdMessage{core::Text70("E"), true, 6};
  ptt.Transmit(s);
  for (int tick = 0; tick < 600 && factory.Inner.KeyTicks().Ticking(); ++tick) {
    factory.Inner.SimClock.Advance(100);
    factory.Inner.KeyTicks().Fire();
  }
  ASSERT_FALSE(factory.Inner.KeyTicks().Ticking()) << "the transmission ended";

  const SwitchLog& log = factory.Inner.Log;
  const bool onPtt = c.Ptt == settings::AudioPtt::PttLine;
  const std::vector<Span> spans = OnSpans(log, "COM1", onPtt ? "ptt" : "key");
  ASSERT_EQ(spans.size(), 1u) << "PTT on once, and off again";
  const std::vector<Span> keyed = OnSpans(log, "engine", "key");
  ASSERT_GE(keyed.size(), 2u) << "the text and the stop identification";
  EXPECT_LT(spans.front().From, keyed.front().From) << "PTT before the first element";
  EXPECT_GE(spans.front().To, keyed.back().To) << "PTT after the stop identification";
  // The other line goes on as without the sound card.
  const std::string other = onPtt ? "key" : "ptt";
  const std::vector<Span> passed = OnSpans(log, "COM1", other);
  const std::vector<Span> engine = OnSpans(log, "engine", other);
  ASSERT_EQ(passed.size(), engine.size());
  for (std::size_t i = 0; i < passed.size(); ++i) {
    EXPECT_EQ(passed[i].From, engine[i].From) << other << " " << i;
    EXPECT_EQ(passed[i].To, engine[i].To) << other << " " << i;
  }
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Modes, PttAroundTheText, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// A switch-off reaches the port's lines even when the mapping thinks them off already.
TEST(AudioPttLines, SwitchOffsAlwaysReachThePortAndNoneLeavesTheLinesAlone) {
  SwitchLog log;
  auto port = std::make_unique<RecordingOutput>(log, "COM1");
  hw::audio::AudioPttLines lines(std::move(port), settings::AudioPtt::PttLine);
  ASSERT_TRUE(lines.Open());
  static_cast<void>(lines.SetKeyLine(false));
  static_cast<void>(lines.SetPttLine(false));
  // No line was ever on, yet four offs are expected after the open, so a filter that dropped
  // repeated offs would fail here.
  EXPECT_EQ(log.Calls("COM1"), (std::vector<std::string>{"open COM1", "key off", "ptt off", "key off", "ptt off"}));

  SwitchLog plain;
  hw::audio::AudioPttLines none(std::make_unique<RecordingOutput>(plain, "COM1"), settings::AudioPtt::None);
  static_cast<void>(none.SetPttLine(true));
  static_cast<void>(none.SetTransmitLine(true));
  static_cast<void>(none.SetKeyLine(true));
  // The transmit call made between the other two leaves no entry, since with None there is no line
  // to carry it.
  EXPECT_EQ(plain.Calls("COM1"), (std::vector<std::string>{"ptt on", "key on"}));
}

// The digital beacon's key is its symbols on the sound card: the port keys
// no carrier with it, whatever VOREL.SET's mode, and PTT spans the symbols.
struct DigitalCase {
  const char* Name;
  settings::AudioPtt Ptt;
  bool DfcwInTheFile;
};

class DigitalBesideTheCard : public ::testing::TestWithParam<DigitalCase> {};

TEST_P(DigitalBesideTheCard, NoCarrierOnTheKeyLineAndPttAroundTheSymbols) {
  const DigitalCase& c = GetParam();
  PttRun run(c.Ptt);
  PttFactory& factory = run.Factory;
  settings::KeyerSettings s = testing_support::DigitalSettings(digital::DigitalMode::Wspr2);
  s.DfcwMode = c.DfcwInTheFile;
  run.Transmit(s);
  RunKeyingLoop(factory.Inner, 10 * 60'000);
  ASSERT_FALSE(factory.Inner.KeyTicks().Ticking()) << "the transmission ended";

  const SwitchLog& log = factory.Inner.Log;
  const std::vector<Span> symbols = OnSpans(log, "engine", "key");
  ASSERT_EQ(symbols.size(), 1u);
  const std::vector<Span> ptt = OnSpans(log, "COM1", c.Ptt == settings::AudioPtt::KeyLine ? "key" : "ptt");
  if (c.Ptt == settings::AudioPtt::None) {
    EXPECT_TRUE(OnSpans(log, "COM1", "key").empty()) << "no carrier";
    return;
  }
  if (c.Ptt == settings::AudioPtt::PttLine) {
    EXPECT_TRUE(OnSpans(log, "COM1", "key").empty()) << "no carrier";
  }
  ASSERT_EQ(ptt.size(), 1u);
  EXPECT_LT(ptt.front().From, symbols.front().From);
  EXPECT_GT(ptt.front().To, symbols.front().To);
}

INSTANTIATE_TEST_SUITE_P(Table, DigitalBesideTheCard,
                         ::testing::Values(DigitalCase{"OnThePttLine", settings::AudioPtt::PttLine, false},
                                           DigitalCase{"OnThePttLineDfcwInTheFile", settings::AudioPtt::PttLine, true},
                                           DigitalCase{"OnTheKeyLine", settings::AudioPtt::KeyLine, false},
                                           DigitalCase{"OnTheKeyLineDfcwInTheFile", settings::AudioPtt::KeyLine, true},
                                           DigitalCase{"NoneLeavesTheKeyLineOff", settings::AudioPtt::None, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The transmitter test with the digital beacon chosen is the carrier the
// operator asked for: the key line keys it as in the Morse mode.
TEST(DigitalBesideTheCard, TheTransmitterTestKeysTheKeyLine) {
  PttRun run(settings::AudioPtt::PttLine);
  ASSERT_TRUE(run.Runtime.OpenPort(settings::PortRef::Of(1)));
  run.Run.KeyFormMode = settings::KeyFormMode::Test;
  run.Runtime.Activate(testing_support::DigitalSettings(digital::DigitalMode::Wspr2));
  run.Runtime.SetupTest();
  run.Runtime.PushTestKey();
  EXPECT_EQ(OnSpans(run.Factory.Inner.Log, "COM1", "key").size(), 1u);
}

}  // namespace
}  // namespace vorel::testing
