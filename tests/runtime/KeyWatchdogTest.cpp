// The key-down watchdog on its own threads, over the real composite of the
// outputs, on a clock of the test's: what is due and late trips it, a hung
// output cannot keep the key on, and a switch-off that hangs too ends the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "hw/OutputSet.h"
#include "runtime/KeyWatchdog.h"
#include "support/Recorders.h"

namespace vorel::testing {
namespace {

using namespace std::chrono_literals;

// An output whose key-off never returns while the key is on, until the test
// lets it go; hangsOnce: only the first such call hangs (the keying's), a
// second caller is answered.
class HangingOutput final : public hw::IOutput {
 public:
  explicit HangingOutput(bool hangsOnce) : FHangsOnce(hangsOnce) {}
  std::string Name() const override { return "COM9"; }
  bool Open() override { return true; }
  std::string FailureReason() const override { return {}; }
  void TakeRunSettings(const settings::KeyerSettings&) noexcept override {}
  hw::LineResult SetKeyLine(bool on) noexcept override {
    std::unique_lock<std::mutex> lock(FMutex);
    if (on) {
      FKeyOn = true;
      return hw::LineOk();
    }
    const bool hangs = FKeyOn && !(FHangsOnce && FHung > 0);
    if (!hangs) {
      FKeyOn = false;
      return hw::LineOk();
    }
    ++FHung;
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return FLetGo; });
    return hw::LineOk();
  }
  hw::LineResult SetPttLine(bool) noexcept override { return hw::LineOk(); }
  hw::LineResult Close() noexcept override { return hw::LineOk(); }

  void WaitUntilHung() {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [this] { return FHung > 0; });
  }
  bool KeyOn() {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FKeyOn;
  }
  void LetGo() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FLetGo = true;
    }
    FChanged.notify_all();
  }

 private:
  bool FHangsOnce;
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FKeyOn = false;
  int FHung = 0;
  bool FLetGo = false;
};

// Waits, in real time, for what the watchdog's threads do at their next looks.
template <typename Done>
bool WithinRealSeconds(std::chrono::seconds limit, Done done) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

struct HungCase {
  const char* Name;
  bool HangsOnce;    // a second caller gets through
  bool LinesOff;     // the watchdog switches every line off
  bool GivesUp;      // the watchdog ends the program
};

class HungOutput : public ::testing::TestWithParam<HungCase> {};

TEST_P(HungOutput, TheLinesGoOffOrTheProgramEndsWithItsMessageWithinSixSeconds) {
  const HungCase& c = GetParam();
  SwitchLog log;
  RecordingSpeaker tone(log);
  RecordingOutput port(log, "COM1");
  HangingOutput hanging(c.HangsOnce);
  hw::OutputSet outputs(tone);
  // The port first: the hung call is the last of the keying's, so the
  // recorder is never called from two threads at once.
  outputs.Add(port);
  outputs.Add(hanging);
  std::atomic<std::int64_t> nowMs{0};
  std::atomic<bool> gaveUp{false};
  std::string message;
  std::mutex messageMutex;
  {
    runtime::KeyWatchdog watchdog({[&] { return outputs.KeyOn(); }, [&] { return outputs.SwitchOffNow(); },
                                   [&] { return nowMs.load(); },
                                   [&](std::string_view m) {
                                     const std::lock_guard<std::mutex> lock(messageMutex);
                                     message = m;
                                     gaveUp = true;
                                   }});
    ASSERT_TRUE(outputs.SetKeyLine(true).Ok());
    ASSERT_TRUE(outputs.SetPttLine(true).Ok());
    watchdog.Pet(100);  // the next tick is due in 100 ms
    std::thread keying([&] { static_cast<void>(outputs.SetKeyLine(false)); });
    hanging.WaitUntilHung();
    const auto start = std::chrono::steady_clock::now();
    nowMs = 6'000;  // the tick is more than 5 s late
    EXPECT_TRUE(WithinRealSeconds(6s, [&] { return gaveUp.load() || (c.LinesOff && !hanging.KeyOn() && watchdog.TakeTripped()); }))
        << c.Name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
    EXPECT_EQ(gaveUp.load(), c.GivesUp);
    if (c.GivesUp) {
      const std::lock_guard<std::mutex> lock(messageMutex);
      EXPECT_THAT(message, ::testing::HasSubstr("did not return within 1 s"));
    }
    hanging.LetGo();
    keying.join();
  }
  if (c.LinesOff) {
    EXPECT_FALSE(hanging.KeyOn());
    EXPECT_FALSE(port.PttOn) << "the PTT the hung keying never reached";
    EXPECT_THAT(log.Calls(), ::testing::Contains("off")) << "the tone too";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HungOutput,
                         ::testing::Values(HungCase{"a hung keying call", true, true, false},
                                           HungCase{"every call hangs", false, false, true}),
                         [](const auto& info) { return std::string(info.param.HangsOnce ? "KeyingCallHangs" : "EveryCallHangs"); });

// What is due decides: a step late by more than the limit with the key on
// trips it; nothing due (a held test carrier), the key off, or a step just
// within the limit does not.
struct DueCase {
  const char* Name;
  std::optional<std::int64_t> DueInMs;
  bool KeyOn;
  std::int64_t LaterMs;
  bool Trips;
};

class WatchdogDue : public ::testing::TestWithParam<DueCase> {};

TEST_P(WatchdogDue, TripsOnlyWhenADueStepIsLateWithTheKeyOn) {
  const DueCase& c = GetParam();
  std::atomic<std::int64_t> nowMs{1'000'000};
  std::atomic<int> switchedOff{0};
  runtime::KeyWatchdog watchdog({[&] { return c.KeyOn; },
                                 [&] {
                                   ++switchedOff;
                                   return hw::LineOk();
                                 },
                                 [&] { return nowMs.load(); }, [](std::string_view) { FAIL() << "gave up"; }});
  watchdog.Pet(c.DueInMs);
  nowMs += c.LaterMs;
  // Two looks of the watchdog at the new time.
  std::this_thread::sleep_for(2 * runtime::KeyWatchdog::LookEvery + 50ms);
  EXPECT_EQ(watchdog.TakeTripped(), c.Trips) << c.Name;
  EXPECT_EQ(switchedOff.load(), c.Trips ? 1 : 0) << c.Name << ": once per stall";
}

INSTANTIATE_TEST_SUITE_P(Table, WatchdogDue,
                         ::testing::Values(DueCase{"tick late by the limit and more", 100, true, 5'101, true},
                                           DueCase{"tick late just within the limit", 100, true, 5'100, false},
                                           DueCase{"deadline far ahead", 600'000, true, 60'000, false},
                                           DueCase{"nothing due: a held carrier", std::nullopt, true, 3'600'000, false},
                                           DueCase{"key off", 100, false, 60'000, false}));

TEST(KeyWatchdogDeath, GivingUpEndsTheProgramWithItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(runtime::KeyWatchdog::EndProgram("the switch-off hung"), ::testing::ExitedWithCode(1),
              "vorel: the switch-off hung; ending the program");
}

}  // namespace
}  // namespace vorel::testing
