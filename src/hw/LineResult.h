#pragma once

#include <string>

namespace vorel::hw {

// What one switch of a line came to: nothing when it worked, else the device
// and the words a person can act on.
struct [[nodiscard]] LineResult {
  std::string Device;  // "/dev/ttyUSB0", "rig localhost:4532", "gpiochip0"; empty when it worked
  std::string Error;   // "Input/output error"; empty when it worked
  std::string Output = {};  // the output's name as the user knows it ("COM1"), filled in by the composite

  bool Ok() const noexcept { return Error.empty(); }
};

inline LineResult LineOk() noexcept { return {}; }
// A failed switch, in the system's words for errno.
LineResult LineFailure(std::string device, int error);

}  // namespace vorel::hw
