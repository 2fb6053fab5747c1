/*
 * Checks which divisors and silences the speaker writes, and how long it waits, against a
 * recording backend and a fake clock, so no real time passes. A duration of -1 leaves the tone
 * sounding and returns at once; zero or more ends with the speaker off. Further tests cover
 * waiting across the wrap of the tick counter, and the choice of a tone output, which falls back
 * to silence with a reason when nothing wanted opens.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "hw/tone/Speaker.h"
#include "hw/TickWait.h"
#include "hw/tone/ToneOutput.h"

namespace vorel::hw {
namespace {

using namespace tone;  // NOLINT: the speaker rules under test

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecordingBackend final : public IToneBackend {
 public:
  explicit RecordingBackend(std::vector<std::string>& log) : FLog(log) {}
  std::string Failing;  // a call that fails ("off"), with EIO
  LineResult SetDivisor(std::uint16_t divisor) noexcept override { return Note("divisor " + std::to_string(divisor)); }
  LineResult Off() noexcept override { return Note("off"); }

 private:
  LineResult Note(std::string call) {
    // Logged before the outcome is decided, so a failing call still shows in the log.
    FLog.push_back(call);
    return call == Failing ? LineFailure("/dev/input/event9", EIO) : LineOk();
  }

 public:

 private:
  std::vector<std::string>& FLog;
};

class SpeakerTest : public ::testing::Test {
 protected:
  std::vector<std::string> Log;
  RecordingBackend Backend{Log};
  testing::FakeClock Clock;
  // Declared last because it holds the backend and the clock, and its destructor still writes
  // "off" through the backend into Log.
  Speaker Tone{Backend, Clock, Clock};
};

struct DivisorCase {
  std::uint16_t Hz;
  int Divisor;  // -1: the speaker is not touched
};

class Divisors : public SpeakerTest, public ::testing::WithParamInterface<DivisorCase> {};

TEST_P(Divisors, ContinuousToneLoadsTheDivisorOrNothing) {
  static_cast<void>(Tone.SpeakerTone(GetParam().Hz, -1));
  if (GetParam().Divisor < 0)
    EXPECT_THAT(Log, IsEmpty());
  else
    EXPECT_THAT(Log, ElementsAre("divisor " + std::to_string(GetParam().Divisor)));
  EXPECT_THAT(Clock.Sleeps, IsEmpty()) << "a continuous tone returns at once";
}

// The quotient is cut, not rounded: 5000 Hz gives 238 although the exact value is nearer 239. 20
// and 5000 are the last frequencies accepted; 19 and 5001 write nothing.
INSTANTIATE_TEST_SUITE_P(Table, Divisors,
                         ::testing::Values(DivisorCase{20, 59659}, DivisorCase{5000, 238},
                                           DivisorCase{400, 2982}, DivisorCase{404, 2953},
                                           DivisorCase{800, 1491}, DivisorCase{19, -1}, DivisorCase{5001, -1},
                                           DivisorCase{0, -1}, DivisorCase{65535, -1}));

TEST(ToneDivisor, IsTheTimerClockOverTheFrequencyOverTheWholeRange) {
  for (std::uint32_t hz = 20; hz <= 5000; ++hz) {
    const auto divisor = ToneDivisor(static_cast<std::uint16_t>(hz));
    ASSERT_TRUE(divisor.has_value()) << hz;
    // The two bounds together pin the divisor to the whole part of the quotient. At 800 Hz, 1491 *
    // 800 = 1,192,800 does not exceed the clock, while 1492 * 800 = 1,193,600 does.
    EXPECT_LE(std::uint32_t{*divisor} * hz, SpeakerClockHz) << hz;
    EXPECT_GT((std::uint32_t{*divisor} + 1) * hz, SpeakerClockHz) << hz;
  }
}

TEST_F(SpeakerTest, ASoundingToneOnlyChangesItsDivisor) {
  static_cast<void>(Tone.SpeakerTone(400, -1));
  static_cast<void>(Tone.SpeakerTone(800, -1));
  static_cast<void>(Tone.SpeakerTone(5001, -1));  // out of range: the 800 Hz tone goes on
  // No "off" between the two divisors: the pitch changes without a gap.
  EXPECT_THAT(Log, ElementsAre("divisor 2982", "divisor 1491"));
}

TEST_F(SpeakerTest, TimedToneOfZeroLeavesTheSpeakerOff) {
  static_cast<void>(Tone.SpeakerTone(1000, 0));
  EXPECT_THAT(Log, ElementsAre("divisor 1193", "off"));
  EXPECT_THAT(Clock.Sleeps, IsEmpty());
}

TEST_F(SpeakerTest, TimedToneSleepsItsTime) {
  static_cast<void>(Tone.SpeakerTone(800, 1000));
  EXPECT_THAT(Log, ElementsAre("divisor 1491", "off"));
  EXPECT_EQ(Clock.Slept(), 1000u);
}

TEST_F(SpeakerTest, AFailedWriteIsInTheResult) {
  // Only "off" fails, so the divisor writes succeed and the chime's first failure is the silencing
  // of its first tone. The leading "off" in the log below comes from SpeakerOff.
  Backend.Failing = "off";
  const LineResult off = Tone.SpeakerOff();
  EXPECT_EQ(off.Device, "/dev/input/event9");
  EXPECT_EQ(off.Error, "Input/output error");
  const LineResult chime = Tone.SpeakerChime();
  EXPECT_FALSE(chime.Ok()) << "the chime reports its first failure";
  EXPECT_THAT(Log, ElementsAre("off", "divisor 1139", "off", "divisor 1075", "off", "divisor 1015", "off"))
      << "and still sounds all three tones";
}

TEST_F(SpeakerTest, TimedToneOutOfRangeStillWaitsAndSilences) {
  static_cast<void>(Tone.SpeakerTone(400, -1));
  static_cast<void>(Tone.SpeakerTone(19, 300));
  // 19 Hz loads no divisor, but unlike a continuous request it still takes its 300 ms and writes
  // "off", which ends the earlier 400 Hz tone.
  EXPECT_THAT(Log, ElementsAre("divisor 2982", "off"));
  EXPECT_EQ(Clock.Slept(), 300u);
}

TEST_F(SpeakerTest, ChimeRisesThroughThreeTonesOfOneTenthSecond) {
  static_cast<void>(Tone.SpeakerChime());
  // A smaller divisor is a higher pitch, so the falling numbers are the rising chime.
  EXPECT_THAT(Log, ElementsAre("divisor 1139", "off", "divisor 1075", "off", "divisor 1015", "off"));
  EXPECT_THAT(Clock.Sleeps, ElementsAre(100u, 100u, 100u));
}

TEST(SpeakerLifetime, DestructionSilences) {
  std::vector<std::string> log;
  RecordingBackend backend(log);
  testing::FakeClock clock;
  {
    Speaker tone(backend, clock, clock);
    static_cast<void>(tone.SpeakerTone(800, -1));
  }
  EXPECT_THAT(log, ElementsAre("divisor 1491", "off"));
}

TEST(WaitTicks, CountsAcrossTheWrapOfTheTickCounter) {
  testing::FakeClock clock;
  clock.Tick = 0xFFFFFFF0u;
  // 16 ticks lead up to the wrap and 24 follow it, which gives 0x18. Comparing the counter with an
  // end value of 0x18 would stop at once, since 0xFFFFFFF0 is already larger; the elapsed
  // difference has to be used.
  WaitTicks(clock, clock, 40);
  EXPECT_EQ(clock.Tick, 0x18u);
  EXPECT_THAT(clock.Sleeps, ElementsAre(40u));
}

// --- choosing the tone output ---

ToneOutput Fake(std::string_view name, bool opens) {
  // A failed opening is a null backend with a problem text; a successful one below has a backend
  // and no problem.
  if (!opens) return {nullptr, std::string(name), {}, std::string(name) + " failed"};
  struct Quiet final : IToneBackend {
    LineResult SetDivisor(std::uint16_t) noexcept override { return LineOk(); }
    LineResult Off() noexcept override { return LineOk(); }
  };
  return {std::make_unique<Quiet>(), std::string(name), "/dev/" + std::string(name), {}};
}

struct ChoiceCase {
  const char* Choice;
  bool SpeakerOpens;
  bool ConsoleOpens;
  const char* Name;
  const char* Problem;
};

class ToneChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ToneChoice, TakesTheWantedOutputOrSilenceWithAReason) {
  const ChoiceCase& c = GetParam();
  std::vector<std::string> tried;
  const ToneOutput out = ChooseToneOutput(c.Choice, [&](std::string_view name) {
    tried.emplace_back(name);
    return Fake(name, name == "pcspeaker" ? c.SpeakerOpens : c.ConsoleOpens);
  });
  // Holds for "none" and for failed openings too, so a caller can use the backend without a null
  // check.
  EXPECT_NE(out.Backend, nullptr) << "always something to call";
  EXPECT_EQ(out.Name, c.Name);
  EXPECT_EQ(out.Problem, c.Problem);
}

// "auto" prefers the PC speaker and falls back to the console without reporting a problem; if both
// fail, the speaker's problem is the one kept. An output named explicitly has no fallback:
// "pcspeaker" ends in silence even when the console would open.
INSTANTIATE_TEST_SUITE_P(Table, ToneChoice,
                         ::testing::Values(ChoiceCase{"auto", true, true, "pcspeaker", ""},
                                           ChoiceCase{"auto", false, true, "console", ""},
                                           ChoiceCase{"auto", false, false, "none", "pcspeaker failed"},
                                           ChoiceCase{"pcspeaker", false, true, "none", "pcspeaker failed"},
                                           ChoiceCase{"console", true, true, "console", ""},
                                           ChoiceCase{"console", true, false, "none", "console failed"},
                                           ChoiceCase{"none", true, true, "none", ""}));

}  // namespace
}  // namespace vorel::hw
