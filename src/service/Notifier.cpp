#include "service/Notifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-daemon.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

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
  ++FSends;
  // sd_notify() waits while the manager's socket queue is full, and the
  // keying would wait with it: the same datagram, sent without waiting; a
  // message the manager has no room for is dropped and the failure returned.
  const char* socketName = std::getenv("NOTIFY_SOCKET");
  if (socketName == nullptr) return {};
  const std::string_view name(socketName);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // "@name" is Linux's abstract namespace, a leading NUL in the address.
  if (name.empty() || (name.front() != '/' && name.front() != '@') || name.size() >= sizeof address.sun_path)
    return std::make_error_code(std::errc::invalid_argument);
  name.copy(address.sun_path, name.size());
  if (name.front() == '@') address.sun_path[0] = '\0';
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (name.front() == '/' ? 1 : 0));
  if (!FSocket) FSocket = hw::UniqueFd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!FSocket) return {errno, std::generic_category()};
  const ssize_t sent = ::sendto(FSocket.Get(), message.data(), message.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), length);
  if (sent < 0) return {errno, std::generic_category()};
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
