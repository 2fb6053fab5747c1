#pragma once

#include <time.h>

#include <cstdint>

namespace vorel::testing_support {

// CLOCK_REALTIME in microseconds: the clock the modem-line shim stamps its calls on.
inline std::int64_t NowUs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

}  // namespace vorel::testing_support
