#pragma once

#include <cstdint>

#include "hw/LineResult.h"

namespace vorel::hw {

// A tone source driven like the PC's interval timer channel 2.
class IToneBackend {
 public:
  virtual ~IToneBackend() = default;
  // Loads the divisor of the 1,193,181 Hz timer clock, starting the tone if it
  // is silent; a sounding tone only changes its pitch, without a break.
  virtual LineResult SetDivisor(std::uint16_t divisor) noexcept = 0;
  virtual LineResult Off() noexcept = 0;  // silence; harmless when already silent
};

}  // namespace vorel::hw
