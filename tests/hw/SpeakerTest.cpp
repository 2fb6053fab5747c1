/*
 * Checks the speaker rules through a backend that logs each call as text, such as "divisor 1491"
 * or "off", so a test compares whole sequences. Simulated clocks and sleepers take the place of
 * real waiting. A chime plays on after its call has returned, so its tests wait for a number of
 * log entries before they compare, and a gated clock can hold it inside its first tone. The last
 * tests cover waiting on the tick counter and the choice of a tone output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/SimClock.h"
#include "hw/tone/Speaker.h"
#include "hw/TickWait.h"
#include "hw/tone/ToneOutput.h"
#include "support/Recorders.h"

namespace vorel::hw {
namespace {

using namespace tone;  // NOLINT: the speaker rules under test

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A clock whose sleeps pass only once the test opens the gate, so that what
// a caller sees before the chime's thread goes on can be looked at.
class GatedClock final : public IClock, public ISleeper {
 public:
  std::int32_t NowMs() override { return 0; }
  std::int64_t UtcNowMs() override { return 0; }
  std::uint32_t TickMs() override {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FTick;
  }
  // The chime's thread blocks here until the gate opens. A sleep is recorded only after it has
  // passed, so an empty list means that no wait has ended yet. The tick moves on by the slept
  // time, since nothing else advances this clock.
  void SleepMs(std::uint32_t ms) override {
    std::unique_lock<std::mutex> lock(FMutex);
    // Waiting releases the mutex, so the test's thread can still read the tick and the sleeps. The
    // predicate also lets a sleep through that begins after the gate was opened.
    FOpened.wait(lock, [this] { return FOpen; });
    FSleeps.push_back(ms);
    FTick += ms;
  }
  void Open() {
    {
      // Set under the mutex: otherwise the change could fall between a sleeper's look at the flag
      // and its wait, and the wake-up would be lost. The gate stays open from then on.
      const std::lock_guard<std::mutex> lock(FMutex);
      FOpen = true;
    }
    FOpened.notify_all();
  }
  // Returns a copy, because the chime's thread may append while the test compares.
  std::vector<std::uint32_t> Sleeps() {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FSleeps;
  }

 private:
  std::mutex FMutex;
  std::condition_variable FOpened;
  bool FOpen = false;
  std::uint32_t FTick = 0;
  std::vector<std::uint32_t> FSleeps;
};

// The order of the members matters: the speaker is declared last and so destroyed first, and its
// end still writes "off" through the backend into the log.
class SpeakerTest : public ::testing::Test {
 protected:
  std::vector<std::string> Log;
  testing::RecordingToneBackend Backend{Log};
  engine::SimClock Clock{12 * 3'600'000};
  testing::SimSleeper Sleeper{Clock};
  Speaker Tone{Backend, Clock, Sleeper};
};

struct DivisorCase {
  std::uint16_t Hz;
  int Divisor;  // -1: the speaker is not touched
};

class Divisors : public SpeakerTest, public ::testing::WithParamInterface<DivisorCase> {};

TEST_P(Divisors, ContinuousToneLoadsTheDivisorOrNothing) {
  // A duration of -1 asks for a continuous tone: no wait and no "off" follow.
  static_cast<void>(Tone.SpeakerTone(GetParam().Hz, -1));
  if (GetParam().Divisor < 0)
    EXPECT_THAT(Log, IsEmpty());
  else
    EXPECT_THAT(Log, ElementsAre("divisor " + std::to_string(GetParam().Divisor)));
  EXPECT_THAT(Sleeper.Sleeps, IsEmpty()) << "a continuous tone returns at once";
}

// 20 and 5000 Hz are still in range, 19 and 5001 are not. Fractions are cut, not rounded: 400 Hz
// gives about 2982.95 and loads 2982.
INSTANTIATE_TEST_SUITE_P(Table, Divisors,
                         ::testing::Values(DivisorCase{20, 59659}, DivisorCase{5000, 238},
                                           DivisorCase{400, 2982}, DivisorCase{404, 2953},
                                           DivisorCase{800, 1491}, DivisorCase{19, -1}, DivisorCase{5001, -1},
                                           DivisorCase{0, -1}, DivisorCase{65535, -1}));

TEST(ToneDivisor, IsTheTimerClockOverTheFrequencyOverTheWholeRange) {
  for (std::uint32_t hz = 20; hz <= 5000; ++hz) {
    const auto divisor = ToneDivisor(static_cast<std::uint16_t>(hz));
    ASSERT_TRUE(divisor.has_value()) << hz;
    // Together the two bounds say that the divisor is the quotient rounded down. At 20 Hz, 59659 *
    // 20 = 1,193,180 does not exceed the clock, while 59660 * 20 = 1,193,200 does.
    EXPECT_LE(std::uint32_t{*divisor} * hz, SpeakerClockHz) << hz;
    EXPECT_GT((std::uint32_t{*divisor} + 1) * hz, SpeakerClockHz) << hz;
  }
}

TEST_F(SpeakerTest, ASoundingToneOnlyChangesItsDivisor) {
  static_cast<void>(Tone.SpeakerTone(400, -1));
  static_cast<void>(Tone.SpeakerTone(800, -1));
  static_cast<void>(Tone.SpeakerTone(5001, -1));  // out of range: the 800 Hz tone goes on
  EXPECT_THAT(Log, ElementsAre("divisor 2982", "divisor 1491"));
}

// Zero is not the same as -1: the divisor is still loaded, and "off" follows without any sleep.
TEST_F(SpeakerTest, TimedToneOfZeroLeavesTheSpeakerOff) {
  static_cast<void>(Tone.SpeakerTone(1000, 0));
  EXPECT_THAT(Log, ElementsAre("divisor 1193", "off"));
  EXPECT_THAT(Sleeper.Sleeps, IsEmpty());
}

TEST_F(SpeakerTest, TimedToneSleepsItsTime) {
  static_cast<void>(Tone.SpeakerTone(800, 1000));
  EXPECT_THAT(Log, ElementsAre("divisor 1491", "off"));
  EXPECT_EQ(Sleeper.Slept(), 1000u);
}

TEST_F(SpeakerTest, AFailedWriteIsInTheResult) {
  Backend.Failing = "off";
  const LineResult off = Tone.SpeakerOff();
  EXPECT_EQ(off.Device, "/dev/input/event9");
  EXPECT_EQ(off.Error, "Input/output error");
}

// The "off" fails on the chime's thread after the call has returned its result, so the error is
// kept for the next chime to return.
TEST_F(SpeakerTest, AChimeThatFailedOnItsOwnIsToldByTheNext) {
  Backend.Failing = "off";
  EXPECT_TRUE(Tone.SpeakerChime().Ok()) << "its first tone started";
  // Waiting for the fourth entry makes sure that the failing "off" has been tried before the next
  // chime asks.
  EXPECT_THAT(Backend.After(4), ElementsAre("divisor 1139", "divisor 1075", "divisor 1015", "off"));
  const LineResult next = Tone.SpeakerChime();
  EXPECT_EQ(next.Device, "/dev/input/event9") << "the silence after the tones failed";
  EXPECT_EQ(next.Error, "Input/output error");
}

// The 19 Hz loads no divisor, so the 400 Hz tone sounds on through the 300 ms and is then switched
// off.
TEST_F(SpeakerTest, TimedToneOutOfRangeStillWaitsAndSilences) {
  static_cast<void>(Tone.SpeakerTone(400, -1));
  static_cast<void>(Tone.SpeakerTone(19, 300));
  EXPECT_THAT(Log, ElementsAre("divisor 2982", "off"));
  EXPECT_EQ(Sleeper.Slept(), 300u);
}

// A smaller divisor is a higher pitch: the three are roughly 1047, 1109 and 1175 Hz.
TEST_F(SpeakerTest, ChimeRisesThroughThreeTonesOfOneTenthSecond) {
  EXPECT_TRUE(Tone.SpeakerChime().Ok());
  EXPECT_THAT(Backend.After(4), ElementsAre("divisor 1139", "divisor 1075", "divisor 1015", "off"));
  EXPECT_EQ(Sleeper.Slept(), 300u);
}

// Has no speaker of its own, because each test decides when the speaker ends; the log, backend and
// clock here outlive it.
class ChimeBesideTheCaller : public ::testing::Test {
 protected:
  std::vector<std::string> Log;
  testing::RecordingToneBackend Backend{Log};
  GatedClock Clock;
};

TEST_F(ChimeBesideTheCaller, ReturnsWithItsFirstToneSounding) {
  Speaker tone(Backend, Clock, Clock);
  EXPECT_TRUE(tone.SpeakerChime().Ok());
  EXPECT_THAT(Backend.After(1), ElementsAre("divisor 1139")) << "the caller did not wait for the other tones";
  EXPECT_THAT(Clock.Sleeps(), IsEmpty());
  Clock.Open();
  EXPECT_THAT(Backend.After(4), ElementsAre("divisor 1139", "divisor 1075", "divisor 1015", "off"));
  EXPECT_THAT(Clock.Sleeps(), ElementsAre(100u, 100u, 100u));
}

// The request is made while the chime is held in its first tone, so it must return without waiting
// for that sleep to pass. Once the gate opens, neither 1075 nor 1015 may follow.
TEST_F(ChimeBesideTheCaller, EndsWhereTheCallerAsksForAToneOrSilence) {
  struct Case {
    const char* Name;
    std::function<void(Speaker&)> Ask;
    std::vector<std::string> Expected;  // the last "off" is the speaker's end
  };
  const Case cases[] = {
      {"Tone", [](Speaker& s) { static_cast<void>(s.SpeakerTone(800, -1)); }, {"divisor 1139", "divisor 1491", "off"}},
      {"Off", [](Speaker& s) { static_cast<void>(s.SpeakerOff()); }, {"divisor 1139", "off", "off"}},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so that entries of one chime cannot count towards the next.
    std::vector<std::string> log;
    testing::RecordingToneBackend backend(log);
    GatedClock clock;
    {
      Speaker tone(backend, clock, clock);
      static_cast<void>(tone.SpeakerChime());
      c.Ask(tone);
      clock.Open();
    }
    EXPECT_EQ(backend.After(c.Expected.size()), c.Expected) << c.Name;
  }
}

TEST_F(ChimeBesideTheCaller, EndedSpeakerSoundsNoMore) {
  {
    Speaker tone(Backend, Clock, Clock);
    static_cast<void>(tone.SpeakerChime());
    Clock.Open();
  }
  // How far the chime got depends on thread timing, so only the last entry is fixed.
  const std::vector<std::string> log = Backend.After(2);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "off") << "silent at the end, whatever the chime had reached";
}

TEST(SpeakerLifetime, DestructionSilences) {
  std::vector<std::string> log;
  testing::RecordingToneBackend backend(log);
  engine::SimClock clock{0};
  testing::SimSleeper sleeper{clock};
  {
    Speaker tone(backend, clock, sleeper);
    static_cast<void>(tone.SpeakerTone(800, -1));
  }
  EXPECT_THAT(log, ElementsAre("divisor 1491", "off"));
}

TEST(WaitTicks, CountsAcrossTheWrapOfTheTickCounter) {
  engine::SimClock clock{0};
  clock.SetTickBase(0xFFFFFFF0u);
  testing::SimSleeper sleeper{clock};
  // 0xFFFFFFF0 + 40 passes 2^32 and leaves 0x18. A plain comparison with the end tick would find
  // it already reached and not sleep at all.
  WaitTicks(clock, sleeper, 40);
  EXPECT_EQ(clock.TickMs(), 0x18u);
  EXPECT_THAT(sleeper.Sleeps, ElementsAre(40u));
}

// --- choosing the tone output ---

ToneOutput Fake(std::string_view name, bool opens) {
  // A failed opening is a null backend together with a reason.
  if (!opens) return {nullptr, std::string(name), {}, std::string(name) + " failed"};
  return {std::make_unique<testing::RecordingToneBackend>(), std::string(name), "/dev/" + std::string(name), {}};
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
  EXPECT_NE(out.Backend, nullptr) << "always something to call";
  EXPECT_EQ(out.Name, c.Name);
  EXPECT_EQ(out.Problem, c.Problem);
}

// "auto" tries the speaker before the console and reports no problem if the console opens; if both
// fail, the speaker's reason is kept. An output asked for by name is not replaced by the other
// one: its failure gives "none" and the reason.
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
