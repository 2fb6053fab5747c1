/*
 * A background thread accepts a client on a free loopback port, opens its own connection to the
 * target port and copies bytes both ways. What the client sends is also cut into lines and kept in
 * a list that the test thread reads or clears under a mutex. The same thread records a line before
 * it passes the answer back, so a client that has its reply finds its line in the list.
 */
#pragma once

// Stands between a client and rigctld on the loopback and keeps every line
// the client sends, as a person measuring the traffic with a proxy would.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Rigctld.h"

namespace vorel::testing {

class RigProxy {
 public:
  explicit RigProxy(int rigctldPort) : FTarget(rigctldPort) {
    // Throws when it cannot listen, before any thread exists. The thread starts last because Run
    // polls FListen.
    const LoopbackListener listener = ListenOnLoopback(4);
    FListen = listener.Fd;
    FPort = listener.Port;
    FThread = std::thread([this] { Run(); });
  }
  RigProxy(const RigProxy&) = delete;
  RigProxy& operator=(const RigProxy&) = delete;
  ~RigProxy() {
    FStop.store(true);
    // Run notices the flag within one poll timeout, about 50 ms. Joining before the close keeps it
    // from polling a closed descriptor.
    FThread.join();
    close(FListen);
  }

  std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }

  // The client's lines so far that start with one of `verbs` ("T", "t").
  std::vector<std::string> Lines(const std::string& verbs) const {
    const std::lock_guard<std::mutex> lock(FMutex);
    std::vector<std::string> picked;
    // `verbs` is a set of first characters, not a prefix: "Tt" picks both "T 1" and "t".
    for (const std::string& line : FLines)
      if (!line.empty() && verbs.find(line.front()) != std::string::npos) picked.push_back(line);
    return picked;
  }
  void Forget() {
    const std::lock_guard<std::mutex> lock(FMutex);
    FLines.clear();
  }

 private:
  static int ConnectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
  }

  // One client at a time, forwarded both ways until either side closes.
  void Run() {
    int client = -1;
    int server = -1;
    std::string partial;
    while (!FStop.load()) {
      // poll skips a negative descriptor and leaves its revents 0, so having no client needs no
      // special case.
      std::array<pollfd, 3> fds{pollfd{FListen, POLLIN, 0}, pollfd{client, POLLIN, 0},
                                pollfd{server, POLLIN, 0}};
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      if ((fds[0].revents & POLLIN) != 0) {
        const int accepted = accept(FListen, nullptr, nullptr);
        if (client >= 0) close(client);
        if (server >= 0) close(server);
        client = accepted;
        server = ConnectTo(FTarget);
        // A new client replaces the current one. `fds` still holds the old descriptors, so they
        // are polled afresh.
        continue;
      }
      std::array<char, 4096> buffer{};
      for (const bool fromClient : {true, false}) {
        const pollfd& from = fds[fromClient ? 1 : 2];
        // Any event counts, not just POLLIN: a hangup or error is then found by recv.
        if (from.fd < 0 || from.revents == 0) continue;
        const ssize_t n = recv(from.fd, buffer.data(), buffer.size(), 0);
        // A short send ends the connection like a failed one; MSG_NOSIGNAL turns a closed peer
        // into an error instead of SIGPIPE.
        if (n <= 0 || send(fromClient ? server : client, buffer.data(), static_cast<std::size_t>(n),
                           MSG_NOSIGNAL) != n) {
          close(client);
          close(server);
          client = server = -1;
          break;
        }
        if (!fromClient) continue;
        partial.append(buffer.data(), static_cast<std::size_t>(n));
        const std::lock_guard<std::mutex> lock(FMutex);
        // One recv may bring several lines or part of one: "T 1\nt\nT" stores "T 1" and "t" and
        // keeps "T" for the next bytes.
        for (auto end = partial.find('\n'); end != std::string::npos; end = partial.find('\n')) {
          FLines.push_back(partial.substr(0, end));
          partial.erase(0, end + 1);
        }
      }
    }
    if (client >= 0) close(client);
    if (server >= 0) close(server);
  }

  int FTarget;
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  mutable std::mutex FMutex;
  std::vector<std::string> FLines;
  std::thread FThread;
};

}  // namespace vorel::testing
