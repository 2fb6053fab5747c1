#pragma once

// A real rigctld with Hamlib's dummy rig, started on a free port of the
// loopback for one test and stopped with it, and a second client that asks
// it what its PTT is, the way a logging program sharing it would.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace vorel::testing {

// A socket listening on a free port of the loopback, with that port.
struct LoopbackListener {
  int Fd = -1;
  int Port = 0;
};
inline LoopbackListener ListenOnLoopback(int backlog) {
  LoopbackListener listener{socket(AF_INET, SOCK_STREAM, 0), 0};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (listener.Fd < 0 || bind(listener.Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener.Fd, backlog) != 0 ||
      getsockname(listener.Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener.Fd >= 0) close(listener.Fd);
    throw std::runtime_error("no listener on the loopback");
  }
  listener.Port = ntohs(address.sin_port);
  return listener;
}

class Rigctld {
 public:
  Rigctld() {
    // A port taken by someone else between the look and rigctld's bind makes
    // rigctld exit at once: then another port is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
      FPort = FreePort();
      if (Start()) return;
    }
    throw std::runtime_error("rigctld did not answer on three ports");
  }
  Rigctld(const Rigctld&) = delete;
  Rigctld& operator=(const Rigctld&) = delete;
  ~Rigctld() { Kill(); }

  std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }
  int Port() const { return FPort; }

  // rigctld's PTT as another client reads it with \get_ptt; nothing when it does not answer.
  std::optional<bool> PttOn() const {
    const std::optional<std::string> reply = Ask("t\n");
    if (!reply || reply->empty() || (reply->front() != '0' && reply->front() != '1')) return std::nullopt;
    return reply->front() == '1';
  }

  // The PTT as another client reads it, once it is `expected` or `within`
  // has passed: the program's rig commands leave from a worker of their own.
  std::optional<bool> PttBecomes(bool expected,
                                 std::chrono::milliseconds within = std::chrono::milliseconds(2000)) const {
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::optional<bool> ptt = PttOn();
    while (ptt != std::optional<bool>(expected) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ptt = PttOn();
    }
    return ptt;
  }

  // PTT switched by another client, as a logging program sharing rigctld would.
  bool SetPtt(bool on) const { return Ask(on ? "T 1\n" : "T 0\n") == std::optional<std::string>("RPRT 0"); }

  // Gone at once, its connections reset, as when it crashes.
  void Kill() {
    if (FClient >= 0) close(FClient);
    FClient = -1;
    if (FPid <= 0) return;
    kill(FPid, SIGCONT);
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
  // Still listening and connected, answering nothing, as when it hangs.
  void Stop() {
    kill(FPid, SIGSTOP);
    int status = 0;
    waitpid(FPid, &status, WUNTRACED);  // stopped for certain before the test goes on
  }

  // A port of the loopback nobody listens on at this moment.
  static int FreePort() {
    const LoopbackListener listener = ListenOnLoopback(1);
    close(listener.Fd);
    return listener.Port;
  }

 private:
  bool Answers() const { return PttOn().has_value(); }

  bool Start() {
    const std::string port = std::to_string(FPort);
    // -P RIG: the dummy's PTT answers CAT commands (its model names no PTT method).
    const char* argv[] = {"rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", port.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int error = posix_spawnp(&FPid, "rigctld", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start rigctld (make deps installs libhamlib-utils)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Answers()) {
      if (waitpid(FPid, nullptr, WNOHANG) == FPid) {  // gone: the port was not free after all
        FPid = -1;
        return false;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        Kill();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // One line of reply on the client's connection, made when first needed and
  // once more when it was lost (rigctld resets some fresh connections).
  std::optional<std::string> Ask(const std::string& command) const {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (FClient < 0) FClient = Connect();
      if (FClient < 0) return std::nullopt;
      std::string line;
      char c = 0;
      bool ended = false;
      if (send(FClient, command.data(), command.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(command.size())) {
        while (recv(FClient, &c, 1, 0) == 1) {
          if (c == '\n') {
            ended = true;
            break;
          }
          line += c;
        }
      }
      if (ended) return line;
      close(FClient);
      FClient = -1;
    }
    return std::nullopt;
  }

  int Connect() const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    timeval timeout{.tv_sec = 2, .tv_usec = 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(FPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
    close(fd);
    return -1;
  }

  int FPort = 0;
  pid_t FPid = -1;
  mutable int FClient = -1;  // the second client's connection
};

}  // namespace vorel::testing
