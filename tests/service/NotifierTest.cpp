// The notify protocol against a socket of the test's own: what systemd
// would receive from the keyer.

#include "service/Notifier.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "support/TempDir.h"

namespace vorel::service {
namespace {

using namespace std::chrono;

// The service manager's end: a datagram socket and the variables that name it.
class NotifySocket : public testing::Test {
 protected:
  NotifySocket() {
    FFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (FDir / "notify").string();
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    FBound = FFd >= 0 && bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    setenv("NOTIFY_SOCKET", path.c_str(), 1);
    setenv("WATCHDOG_USEC", "10000000", 1);
    setenv("WATCHDOG_PID", std::to_string(getpid()).c_str(), 1);
  }
  ~NotifySocket() override {
    if (FFd >= 0) close(FFd);
    unsetenv("NOTIFY_SOCKET");
    unsetenv("WATCHDOG_USEC");
    unsetenv("WATCHDOG_PID");
  }
  void SetUp() override { ASSERT_TRUE(FBound) << "cannot bind the test's notify socket"; }

  // Every message that arrived so far, oldest first.
  std::vector<std::string> Received() {
    std::vector<std::string> messages;
    pollfd p{FFd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      char buffer[4096];
      const ssize_t n = recv(FFd, buffer, sizeof buffer, 0);
      if (n < 0) break;
      messages.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    return messages;
  }

  using Messages = std::vector<std::string>;
  testing_support::TempDir FDir;
  int FFd = -1;
  bool FBound = false;
  Notifier::Clock::time_point FNow = Notifier::Clock::time_point{} + 1000h;
};

TEST_F(NotifySocket, ReadyStatusStoppingReachTheManager) {
  Notifier notify([this] { return FNow; });
  EXPECT_TRUE(notify.Active());
  EXPECT_FALSE(notify.Ready());
  EXPECT_FALSE(notify.Status("Waiting for 18:00:00"));
  EXPECT_FALSE(notify.Status("Waiting for 18:00:00"));
  EXPECT_FALSE(notify.Status("Sending text 1"));
  EXPECT_FALSE(notify.Status("Waiting for 18:00:00"));
  EXPECT_FALSE(notify.Status("two\nlines"));
  EXPECT_FALSE(notify.Reloading());
  EXPECT_FALSE(notify.Ready());
  EXPECT_FALSE(notify.Stopping());
  EXPECT_EQ(Received(), (Messages{"READY=1", "STATUS=Waiting for 18:00:00", "STATUS=Sending text 1",
                                  "STATUS=Waiting for 18:00:00", "STATUS=two", "RELOADING=1", "READY=1",
                                  "STOPPING=1"}));
}

TEST_F(NotifySocket, WatchdogPingsAreSpacedByAQuarterOfItsPeriod) {
  Notifier notify([this] { return FNow; });
  EXPECT_EQ(notify.WatchdogInterval(), 10s);
  const auto start = FNow;
  struct Tick {
    milliseconds At;
    bool Pinged;
  };
  const Tick ticks[] = {
      {0ms, true}, {100ms, false}, {2400ms, false}, {2500ms, true}, {2600ms, false}, {5000ms, true}, {9000ms, true},
      {9100ms, false},
  };
  for (const Tick& tick : ticks) {
    FNow = start + tick.At;
    EXPECT_FALSE(notify.Watchdog());
    EXPECT_EQ(Received(), tick.Pinged ? Messages{"WATCHDOG=1"} : Messages{}) << tick.At.count() << " ms";
  }
}

TEST_F(NotifySocket, AWatchdogMeantForAnotherProcessIsNotPinged) {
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
  setenv("NOTIFY_SOCKET", (FDir / "nobody").c_str(), 1);
  Notifier notify;
  EXPECT_TRUE(notify.Ready());
  // A status that could not be sent is sent again at the next call.
  EXPECT_TRUE(notify.Status("Sending"));
  EXPECT_TRUE(notify.Status("Sending"));
}

}  // namespace
}  // namespace vorel::service
