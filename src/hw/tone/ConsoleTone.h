#pragma once

#include <string>
#include <vector>

#include "hw/tone/ToneOutput.h"
#include "hw/UniqueFd.h"

namespace vorel::hw::tone {

// The console beep (KIOCSOUND), which takes the timer divisor itself.
class ConsoleTone final : public IToneBackend {
 public:
  ConsoleTone(UniqueFd fd, std::string path) : FFd(std::move(fd)), FPath(std::move(path)) {}
  ~ConsoleTone() override { static_cast<void>(Off()); }
  LineResult SetDivisor(std::uint16_t divisor) noexcept override;
  LineResult Off() noexcept override;

 private:
  LineResult Sound(unsigned long divisor) noexcept;

  UniqueFd FFd;
  std::string FPath;
};

// The first of the consoles that opens and lets this program beep.
ToneOutput OpenConsoleBeep(const std::vector<std::string>& consoles = {"/dev/tty0", "/dev/console"});

}  // namespace vorel::hw::tone
