#pragma once

#include <unistd.h>

#include <utility>

namespace vorel::hw {

// Owns one file descriptor and closes it when dropped.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : FFd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      FFd = std::exchange(other.FFd, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return FFd; }
  explicit operator bool() const { return FFd >= 0; }
  // Closes now; false when close reported an error.
  bool Reset() noexcept {
    if (FFd < 0) return true;
    const int rc = ::close(std::exchange(FFd, -1));
    return rc == 0;
  }

 private:
  int FFd = -1;
};

}  // namespace vorel::hw
