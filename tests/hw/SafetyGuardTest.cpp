#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <csignal>

#include "FakeClock.h"
#include "FakeDevices.h"
#include "hw/OutputSet.h"
#include "hw/SafetyGuard.h"
#include "hw/lines/PortLines.h"
#include "hw/tone/Speaker.h"

namespace vorel::hw {
namespace {


using ::testing::ElementsAre;

// A port's lines and the tone writing into one log, behind the real
// composite, so the order of the switch-off across them shows.
class Recorder final : public IOutput, public ISpeaker, public IKeyLines {
 public:
  Recorder() { FSet.Add(*this); }
  std::vector<std::string> Log;
  std::string Name() const override { return "COM1"; }
  bool Open() override { return true; }
  std::string FailureReason() const override { return {}; }
  void TakeRunSettings(const settings::KeyerSettings&) noexcept override {}
  LineResult SetKeyLine(bool on) noexcept override { return Note(on ? "key on" : "key off"); }
  LineResult SetPttLine(bool on) noexcept override { return Note(on ? "ptt on" : "ptt off"); }
  LineResult Close() noexcept override { return Note("close"); }
  LineResult SpeakerTone(std::uint16_t hz, std::int16_t) override { return Note("tone " + std::to_string(hz)); }
  LineResult SpeakerOff() noexcept override { return Note("tone off"); }
  LineResult SpeakerChime() override { return LineOk(); }
  LineResult SwitchOffAll() noexcept override { return FSet.SwitchOffAll(); }

 private:
  LineResult Note(std::string call) {
    Log.push_back(std::move(call));
    return LineOk();
  }
  OutputSet FSet{*this};
};

// Lets the event loop run until done() or a generous number of passes, without sleeping.
template <typename Done>
void ProcessEventsUntil(Done done) {
  for (int pass = 0; pass < 1000 && !done(); ++pass) QCoreApplication::processEvents();
}

TEST(SafetyGuard, SwitchesKeyThenToneThenPttOff) {
  Recorder r;
  {
    SafetyGuard guard(r);
    static_cast<void>(guard.SwitchOff());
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
    SafetyGuard guard(r);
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
  SafetyGuard first(r);
  ASSERT_TRUE(first.WatchSignals([](int) {}));
  SafetyGuard second(r);
  EXPECT_FALSE(second.WatchSignals([](int) {}));
}

TEST(SafetyGuard, EverythingIsOffBeforeThePortCloses) {
  testing::DeviceBench bench;
  testing::FakeDevices devices(bench);
  settings::SideConfig config;
  testing::FakeClock clock;
  struct ToneLog final : IToneBackend {
    explicit ToneLog(std::vector<std::string>& log) : Log(log) {}
    LineResult SetDivisor(std::uint16_t) noexcept override {
      Log.push_back("tone on");
      return LineOk();
    }
    LineResult Off() noexcept override {
      Log.push_back("tone off");
      return LineOk();
    }
    std::vector<std::string>& Log;
  } tone(bench.Log);
  {
    lines::PortLines port(settings::PortRef::Of(1), config, devices);
    tone::Speaker speaker(tone, clock, clock);
    OutputSet outputs(speaker);
    outputs.Add(port);
    SafetyGuard guard(outputs);
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(outputs.SetKeyLine(true).Ok());
    ASSERT_TRUE(outputs.SetPttLine(true).Ok());
    ASSERT_TRUE(speaker.SpeakerTone(800, -1).Ok());
    bench.Log.clear();
  }
  ASSERT_GE(bench.Log.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(bench.Log.begin(), bench.Log.begin() + 3),
              ElementsAre("rts off", "tone off", "dtr off"));
  EXPECT_EQ(bench.Log.back(), "close");
}

}  // namespace
}  // namespace vorel::hw
