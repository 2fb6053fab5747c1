#pragma once

#include <cstdint>

namespace vorel::hw {

// How a blocking wait passes its time: the system sleeps, a simulated clock
// just moves on.
class ISleeper {
 public:
  virtual ~ISleeper() = default;
  virtual void SleepMs(std::uint32_t ms) = 0;  // returns after about ms milliseconds
};

}  // namespace vorel::hw
