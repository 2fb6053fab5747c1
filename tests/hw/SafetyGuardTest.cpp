/*
 * Checks that the guard switches the key off first, then the tone, then the PTT, whether it is
 * asked directly, is destroyed or catches a signal. Lines, tone and callbacks write to one shared
 * log, so the tests compare a single sequence across all of them. Signals are raised in the
 * process itself, and the event loop must then be run before the guard's callbacks show up. The
 * signal tests also compare the handlers before and after the guard's life.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "engine/SimClock.h"
#include "FakeDevices.h"
#include "hw/OutputSet.h"
#include "support/Recorders.h"
#include "hw/SafetyGuard.h"
#include "hw/lines/PortLines.h"
#include "hw/tone/Speaker.h"

namespace vorel::hw {
namespace {


using ::testing::ElementsAre;

// A port's lines and the tone recorded into one log, behind the real
// composite, so the order of the switch-off across them shows.
struct Recorder {
  // The body runs after all members below are initialised, so Port and Outputs already exist here.
  Recorder() { Outputs.Add(Port); }
  std::vector<std::string> Calls() const { return Log.Calls(); }
  // Goes into the same log as the switches, so a callback's place among them can be checked.
  void Note(std::string what) { Log.Records.push_back({0, "test", std::move(what), true}); }

  // Must stay the first member: Port and Tone write to it, and members are destroyed in reverse
  // order, so it outlives both.
  testing::SwitchLog Log;
  testing::RecordingOutput Port{Log, "COM1"};
  testing::RecordingSpeaker Tone{Log};
  OutputSet Outputs{Tone};
};

// Lets the event loop run until done() or a generous number of passes, without sleeping.
template <typename Done>
void ProcessEventsUntil(Done done) {
  // The limit turns a callback that does not come into a failed expectation after 1000 passes
  // instead of a hang.
  for (int pass = 0; pass < 1000 && !done(); ++pass) QCoreApplication::processEvents();
}

TEST(SafetyGuard, SwitchesKeyThenToneThenPttOff) {
  Recorder r;
  {
    SafetyGuard guard(r.Outputs);
    static_cast<void>(guard.SwitchOff());
    EXPECT_THAT(r.Calls(), ElementsAre("key off", "off", "ptt off"));
    // Emptied so that the last expectation sees only what the destructor does, even after an
    // explicit switch-off.
    r.Log.Records.clear();
  }
  EXPECT_THAT(r.Calls(), ElementsAre("key off", "off", "ptt off")) << "on destruction too";
}

class GuardSignals : public ::testing::TestWithParam<int> {};

TEST_P(GuardSignals, SwitchOffComesBeforeTheOwnerQuitsAndTheHandlerIsGivenBack) {
  const int signal = GetParam();
  struct sigaction before {};
  ::sigaction(signal, nullptr, &before);
  Recorder r;
  {
    SafetyGuard guard(r.Outputs);
    // An assertion, because raising the signal without a handler in place would end the whole test
    // program.
    ASSERT_TRUE(guard.WatchSignals([&](int caught) { r.Note("quit " + std::to_string(caught)); }));
    ::raise(signal);
    // Four records: three switch-offs and the quit note.
    ProcessEventsUntil([&] { return r.Calls().size() >= 4; });
    EXPECT_THAT(r.Calls(), ElementsAre("key off", "off", "ptt off", "quit " + std::to_string(signal)));
  }
  struct sigaction after {};
  ::sigaction(signal, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Table, GuardSignals, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(SafetyGuard, AReloadingServiceTakesEverySighupWithoutASwitchOffAndStillStopsOnSigterm) {
  struct sigaction before {};
  ::sigaction(SIGHUP, nullptr, &before);
  Recorder r;
  {
    SafetyGuard guard(r.Outputs);
    ASSERT_TRUE(guard.WatchSignals([&](int caught) { r.Note("quit " + std::to_string(caught)); },
                                   [&] { r.Note("reload"); }));
    // A second SIGHUP would end the program if the first had reset the handler.
    for (int i = 0; i < 2; ++i) {
      ::raise(SIGHUP);
      // Waits for one record after the first signal and two after the second, since a SIGHUP
      // raised while another is pending could merge with it.
      ProcessEventsUntil([&] { return r.Calls().size() >= static_cast<std::size_t>(i + 1); });
    }
    EXPECT_THAT(r.Calls(), ElementsAre("reload", "reload")) << "the lines stay as they are";
    ::raise(SIGTERM);
    // Six records: two reloads, three switch-offs and the quit note.
    ProcessEventsUntil([&] { return r.Calls().size() >= 6; });
    EXPECT_THAT(r.Calls(), ElementsAre("reload", "reload", "key off", "off", "ptt off",
                                       "quit " + std::to_string(SIGTERM)));
  }
  struct sigaction after {};
  ::sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(SafetyGuard, OnlyOneGuardWatchesTheSignals) {
  Recorder r;
  SafetyGuard first(r.Outputs);
  ASSERT_TRUE(first.WatchSignals([](int) {}));
  SafetyGuard second(r.Outputs);
  EXPECT_FALSE(second.WatchSignals([](int) {}));
}

TEST(SafetyGuard, EverythingIsOffBeforeThePortCloses) {
  testing::DeviceBench bench;
  testing::FakeDevices devices(bench);
  settings::SideConfig config;
  engine::SimClock clock{0};
  testing::SimSleeper sleeper{clock};
  testing::RecordingToneBackend tone(bench.Log, "tone ");
  {
    // Destruction runs from the guard back to the port, so the guard must be declared last to act
    // while the port is still open.
    lines::PortLines port(settings::PortRef::Of(1), config, devices);
    tone::Speaker speaker(tone, clock, sleeper);
    OutputSet outputs(speaker);
    outputs.Add(port);
    SafetyGuard guard(outputs);
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(outputs.SetKeyLine(true).Ok());
    ASSERT_TRUE(outputs.SetPttLine(true).Ok());
    ASSERT_TRUE(speaker.SpeakerTone(800, -1).Ok());
    // Leaves only the records of the destruction that follows.
    bench.Log.clear();
  }
  // Fewer than three entries would make begin() + 3 run past the end.
  ASSERT_GE(bench.Log.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(bench.Log.begin(), bench.Log.begin() + 3),
              ElementsAre("rts off", "tone off", "dtr off"));
  EXPECT_EQ(bench.Log.back(), "close");
}

// After the guard's switch-off no line comes on again until a new start:
// a step of the keying still under way switches nothing on.
TEST(SafetyGuard, ASignalHoldsEveryLineOffUntilANewStart) {
  Recorder r;
  SafetyGuard guard(r.Outputs);
  bool quit = false;
  ASSERT_TRUE(guard.WatchSignals([&](int) { quit = true; }));
  ASSERT_TRUE(r.Outputs.SetKeyLine(true).Ok());
  ::raise(SIGTERM);
  ProcessEventsUntil([&] { return quit; });
  ASSERT_TRUE(quit);
  r.Log.Records.clear();
  // A held switch still reports Ok, so the keying step sees no failure, yet nothing reaches the
  // port.
  EXPECT_TRUE(r.Outputs.SetKeyLine(true).Ok());
  EXPECT_TRUE(r.Outputs.SetPttLine(true).Ok());
  EXPECT_THAT(r.Calls(), ::testing::IsEmpty()) << "held off";
  EXPECT_FALSE(r.Outputs.KeyOn());
  r.Outputs.ReleaseHold();
  EXPECT_TRUE(r.Outputs.SetKeyLine(true).Ok());
  EXPECT_THAT(r.Calls(), ElementsAre("key on"));
}

// SIGPIPE ends nothing while the guard watches: a write to a closed pipe
// fails with EPIPE; the handler before it comes back after.
TEST(SafetyGuard, AClosedPipeEndsNothingWhileTheGuardWatches) {
  struct sigaction before {};
  ::sigaction(SIGPIPE, nullptr, &before);
  Recorder r;
  {
    SafetyGuard guard(r.Outputs);
    ASSERT_TRUE(guard.WatchSignals([](int) {}));
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const char byte = 'x';
    // With the read end closed the write raises SIGPIPE, whose default action would end the test
    // program here.
    EXPECT_EQ(::write(ends[1], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
  }
  struct sigaction after {};
  ::sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace vorel::hw
