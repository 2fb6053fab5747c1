// The notify protocol against a socket of the test's own: what systemd
// would receive from the keyer.

#include <gtest/gtest.h>

#include "service/Notifier.h"
#include "support/NotifySocket.h"

namespace vorel::service {
namespace {

using namespace std::chrono;
using testing_support::NotifySocket;
using Messages = testing_support::NotifyMessages;

TEST_F(NotifySocket, ReadyStatusStoppingReachTheManager) {
  // The notifier takes its time from FNow, so a test moves the clock by assignment instead of
  // sleeping. A false result from a send means no error.
  Notifier notify([this] { return FNow; });
  EXPECT_TRUE(notify.Active());
  EXPECT_FALSE(notify.Ready());
  EXPECT_FALSE(notify.Status("Waiting for 18:00:00"));
  // Only a repeat of the last status is dropped. The same text after "Sending text 1" is sent
  // again, and READY=1 goes out both times.
  EXPECT_FALSE(notify.Status("Waiting for 18:00:00"));
  EXPECT_FALSE(notify.Status("Sending text 1"));
  EXPECT_FALSE(notify.Status("Waiting for 18:00:00"));
  // A line break separates assignments in the notify protocol, so only "two" is sent; "lines"
  // would otherwise be read as an assignment of its own.
  EXPECT_FALSE(notify.Status("two\nlines"));
  EXPECT_FALSE(notify.Reloading());
  EXPECT_FALSE(notify.Ready());
  EXPECT_FALSE(notify.Stopping());
  EXPECT_EQ(Received(),
            (Messages{"READY=1", "STATUS=Waiting for 18:00:00", "STATUS=Sending text 1",
                      "STATUS=Waiting for 18:00:00", "STATUS=two", "RELOADING=1", "READY=1", "STOPPING=1"}));
}

TEST_F(NotifySocket, WatchdogPingsAreSpacedByAQuarterOfItsPeriod) {
  Notifier notify([this] { return FNow; });
  EXPECT_EQ(notify.WatchdogInterval(), 10s);
  const auto start = FNow;
  struct Tick {
    milliseconds At;
    bool Pinged;
  };
  // A quarter of 10 s is 2.5 s: the ping at 0 ms holds back 2400 ms and allows 2500 ms. The late
  // call at 9000 ms pings once, without making up for the quarters missed since 5000 ms.
  const Tick ticks[] = {
      {0ms, true},     {100ms, false}, {2400ms, false}, {2500ms, true},
      {2600ms, false}, {5000ms, true}, {9000ms, true},  {9100ms, false},
  };
  for (const Tick& tick : ticks) {
    FNow = start + tick.At;
    EXPECT_FALSE(notify.Watchdog());
    // Received hands over only what came since its last call, so each tick is judged alone.
    EXPECT_EQ(Received(), tick.Pinged ? Messages{"WATCHDOG=1"} : Messages{}) << tick.At.count() << " ms";
  }
}

TEST_F(NotifySocket, AWatchdogMeantForAnotherProcessIsNotPinged) {
  // The parent's id is a real one that cannot be this process's own. Only the watchdog is switched
  // off by it; READY=1 still goes out.
  setenv("WATCHDOG_PID", std::to_string(getppid()).c_str(), 1);
  Notifier notify([this] { return FNow; });
  EXPECT_EQ(notify.WatchdogInterval(), 0us);
  EXPECT_FALSE(notify.Watchdog());
  EXPECT_FALSE(notify.Ready());
  EXPECT_EQ(Received(), Messages{"READY=1"});
}

TEST_F(NotifySocket, WithoutNotifySocketNothingIsSentAndNothingFails) {
  unsetenv("NOTIFY_SOCKET");
  Notifier notify;
  EXPECT_FALSE(notify.Active());
  EXPECT_EQ(notify.WatchdogInterval(), 0us);
  EXPECT_FALSE(notify.Ready());
  EXPECT_FALSE(notify.Status("Sending"));
  EXPECT_FALSE(notify.Watchdog());
  EXPECT_FALSE(notify.Stopping());
  EXPECT_EQ(Received(), Messages{});
}

TEST_F(NotifySocket, ASocketNobodyListensOnIsReported) {
  // The path lies in the test's own folder and nothing is bound to it, so sending fails, unlike
  // with an unset variable, where it is skipped without an error.
  setenv("NOTIFY_SOCKET", (FDir / "nobody").c_str(), 1);
  Notifier notify;
  EXPECT_TRUE(notify.Ready());
  // A status that could not be sent is sent again at the next call.
  EXPECT_TRUE(notify.Status("Sending"));
  EXPECT_TRUE(notify.Status("Sending"));
}

}  // namespace
}  // namespace vorel::service
