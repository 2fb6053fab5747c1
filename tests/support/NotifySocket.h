#pragma once

// A service manager's end of the notify protocol for tests: a datagram
// socket of the test's own, and NOTIFY_SOCKET and the watchdog variables
// naming it while the test runs.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "service/Notifier.h"
#include "support/TempDir.h"

namespace vorel::testing_support {

using NotifyMessages = std::vector<std::string>;

// The service manager's end: a datagram socket and the variables that name it.
class NotifySocket : public ::testing::Test {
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

  TempDir FDir;
  int FFd = -1;
  bool FBound = false;
  // The clock a Notifier under test is given.
  service::Notifier::Clock::time_point FNow =
      service::Notifier::Clock::time_point{} + std::chrono::hours(1000);
};

}  // namespace vorel::testing_support
