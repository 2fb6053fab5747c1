#include "service/Notifier.h"

#include <systemd/sd-daemon.h>

#include <cstdint>
#include <cstdlib>

namespace vorel::service {

Notifier::Notifier() : Notifier([] { return Clock::now(); }) {}

Notifier::Notifier(std::function<Clock::time_point()> now) : FNow(std::move(now)) {
  const char* socket = std::getenv("NOTIFY_SOCKET");
  FActive = socket != nullptr && *socket != '\0';
  std::uint64_t us = 0;
  // > 0: WATCHDOG_USEC is set and WATCHDOG_PID, if given, is this process.
  if (FActive && sd_watchdog_enabled(0, &us) > 0) FWatchdogInterval = std::chrono::microseconds(us);
}

std::error_code Notifier::Send(const std::string& message) {
  if (!FActive) return {};
  const int result = sd_notify(0, message.c_str());
  if (result < 0) return {-result, std::generic_category()};
  return {};
}

std::error_code Notifier::Ready() {
  return Send("READY=1");
}

std::error_code Notifier::Status(std::string_view text) {
  if (FStatusSent && text == FStatus) return {};
  // STATUS= ends at the message's newline; the rest of a second line would be dropped.
  std::string line(text.substr(0, text.find('\n')));
  const std::error_code error = Send("STATUS=" + line);
  if (!error) {
    FStatus = std::string(text);
    FStatusSent = true;
  }
  return error;
}

std::error_code Notifier::Watchdog() {
  if (FWatchdogInterval.count() == 0) return {};
  const Clock::time_point now = FNow();
  if (FPinged && now - FLastPing < FWatchdogInterval / 4) return {};
  const std::error_code error = Send("WATCHDOG=1");
  if (!error) {
    FPinged = true;
    FLastPing = now;
  }
  return error;
}

std::error_code Notifier::Reloading() {
  return Send("RELOADING=1");
}
std::error_code Notifier::Stopping() {
  return Send("STOPPING=1");
}

}  // namespace vorel::service
