#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "hw/UniqueFd.h"

namespace vorel::service {

// Tells systemd how a `Type=notify` service is doing (sd_notify). Outside
// systemd (no NOTIFY_SOCKET) every call does nothing and succeeds, so the
// program runs as it would without a service manager. A send never waits
// (a manager that does not read must not hold up the keying); a failed one
// is returned, and the caller reports it once and keeps transmitting.
class Notifier {
 public:
  using Clock = std::chrono::steady_clock;

  // Reads NOTIFY_SOCKET and the watchdog variables of this process once.
  Notifier();
  // now replaces the steady clock that spaces the watchdog pings (tests).
  explicit Notifier(std::function<Clock::time_point()> now);

  // True when a service manager listens.
  bool Active() const { return FActive; }
  // The watchdog period systemd expects pings within (WatchdogSec=), or zero
  // when it watches nothing.
  std::chrono::microseconds WatchdogInterval() const { return FWatchdogInterval; }

  // READY=1: the port is open, the lines are off and keying may start. After
  // Reloading, tells that the new settings are taken.
  [[nodiscard]] std::error_code Ready();
  // STATUS=text (systemctl status shows it); sent only when it changed.
  [[nodiscard]] std::error_code Status(std::string_view text);
  // WATCHDOG=1, meant for every tick: sent at most every quarter of the
  // watchdog period, and not at all when there is no watchdog.
  [[nodiscard]] std::error_code Watchdog();
  // RELOADING=1: new settings are being read (SIGHUP); Ready follows.
  [[nodiscard]] std::error_code Reloading();
  // STOPPING=1: the lines are going off and the program ends.
  [[nodiscard]] std::error_code Stopping();

  // How many messages were handed to the socket so far, failed ones too: a
  // call that sent nothing (a status unchanged, a ping not due) leaves it.
  std::uint64_t Sends() const { return FSends; }

 private:
  std::error_code Send(const std::string& message);

  std::function<Clock::time_point()> FNow;
  hw::UniqueFd FSocket;  // non-blocking, made at the first message
  std::uint64_t FSends = 0;
  bool FActive = false;
  std::chrono::microseconds FWatchdogInterval{0};
  bool FStatusSent = false;
  std::string FStatus;
  bool FPinged = false;
  Clock::time_point FLastPing{};
};

}  // namespace vorel::service
