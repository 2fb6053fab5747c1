#pragma once

#include <string>
#include <vector>

#include "hw/ToneOutput.h"
#include "hw/UniqueFd.h"

namespace vorel::hw {

// The console beep (KIOCSOUND), which takes the timer divisor itself.
class ConsoleTone final : public IToneBackend {
 public:
  explicit ConsoleTone(UniqueFd fd) : FFd(std::move(fd)) {}
  ~ConsoleTone() override { Off(); }
  void SetDivisor(std::uint16_t divisor) noexcept override;
  void Off() noexcept override;

 private:
  UniqueFd FFd;
};

// The first of the consoles that opens and lets this program beep.
ToneOutput OpenConsoleBeep(const std::vector<std::string>& consoles = {"/dev/tty0", "/dev/console"});

}  // namespace vorel::hw
