#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <csignal>

#include "FakeClock.h"
#include "FakeDevices.h"
#include "hw/lines/PortLines.h"
#include "hw/SafetyGuard.h"
#include "hw/tone/Speaker.h"

namespace vorel::hw {
namespace {

using namespace lines;  // NOLINT: the backends under test
using namespace tone;   // NOLINT

using ::testing::ElementsAre;

// Lines and tone writing into one log, so the order across them shows.
class Recorder final : public IKeyLines, public ISpeaker {
 public:
  std::vector<std::string> Log;
  void SetKeyLine(bool on) noexcept override { Log.push_back(on ? "key on" : "key off"); }
  void SetPttLine(bool on) noexcept override { Log.push_back(on ? "ptt on" : "ptt off"); }
  void SpeakerTone(std::uint16_t hz, std::int16_t) override { Log.push_back("tone " + std::to_string(hz)); }
  void SpeakerOff() noexcept override { Log.push_back("tone off"); }
  void SpeakerChime() override {}
};

// Lets the event loop run until done() or a generous number of passes, without sleeping.
template <typename Done>
void ProcessEventsUntil(Done done) {
  for (int pass = 0; pass < 1000 && !done(); ++pass) QCoreApplication::processEvents();
}

TEST(SafetyGuard, SwitchesKeyThenToneThenPttOff) {
  Recorder r;
  {
    SafetyGuard guard(r, r);
    guard.SwitchOff();
    EXPECT_THAT(r.Log, ElementsAre("key off", "tone off", "ptt off"));
    r.Log.clear();
  }
  EXPECT_THAT(r.Log, ElementsAre("key off", "tone off", "ptt off")) << "on destruction too";
}

class GuardSignals : public ::testing::TestWithParam<int> {};

TEST_P(GuardSignals, SwitchOffComesBeforeTheOwnerQuitsAndTheHandlerIsGivenBack) {
  const int signal = GetParam();
  struct sigaction before {};
  ::sigaction(signal, nullptr, &before);
  Recorder r;
  {
    SafetyGuard guard(r, r);
    ASSERT_TRUE(guard.WatchSignals([&](int caught) { r.Log.push_back("quit " + std::to_string(caught)); }));
    ::raise(signal);
    ProcessEventsUntil([&] { return !r.Log.empty(); });
    EXPECT_THAT(r.Log, ElementsAre("key off", "tone off", "ptt off", "quit " + std::to_string(signal)));
  }
  struct sigaction after {};
  ::sigaction(signal, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Table, GuardSignals, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(SafetyGuard, OnlyOneGuardWatchesTheSignals) {
  Recorder r;
  SafetyGuard first(r, r);
  ASSERT_TRUE(first.WatchSignals([](int) {}));
  SafetyGuard second(r, r);
  EXPECT_FALSE(second.WatchSignals([](int) {}));
}

TEST(SafetyGuard, EverythingIsOffBeforeThePortCloses) {
  testing::DeviceBench bench;
  testing::FakeDevices devices(bench);
  settings::KeyerSettings settings;
  settings.PortNumber = 1;
  settings::RunState run;
  settings::SideConfig config;
  testing::FakeClock clock;
  struct ToneLog final : IToneBackend {
    explicit ToneLog(std::vector<std::string>& log) : Log(log) {}
    void SetDivisor(std::uint16_t) noexcept override { Log.push_back("tone on"); }
    void Off() noexcept override { Log.push_back("tone off"); }
    std::vector<std::string>& Log;
  } tone(bench.Log);
  {
    LineDriver port(settings, run, config, devices);
    Speaker speaker(tone, clock, clock);
    SafetyGuard guard(port, speaker);
    ASSERT_TRUE(port.OpenPort(false, 1));
    port.SetKeyLine(true);
    port.SetPttLine(true);
    speaker.SpeakerTone(800, -1);
    bench.Log.clear();
  }
  ASSERT_GE(bench.Log.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(bench.Log.begin(), bench.Log.begin() + 3),
              ElementsAre("rts off", "tone off", "dtr off"));
  EXPECT_EQ(bench.Log.back(), "close");
}

}  // namespace
}  // namespace vorel::hw
