#pragma once

#include <cstdint>

namespace vorel::hw {

// The two time sources of the keyer.
class IClock {
 public:
  virtual ~IClock() = default;
  // Time of day (local or UTC, as the clock is set) in whole ms since midnight, 0 .. 86,399,999.
  virtual std::int32_t NowMs() = 0;
  // Milliseconds since an arbitrary origin; never goes backwards.
  virtual std::uint32_t TickMs() = 0;
  // UTC in ms since 1970-01-01, whatever the time of day shows: the periods
  // of the digital modes are those of UTC.
  virtual std::int64_t UtcNowMs() = 0;
};

}  // namespace vorel::hw
