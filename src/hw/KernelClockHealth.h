#pragma once

#include "hw/ClockHealth.h"

namespace vorel::hw {

// The kernel's own view of the system clock (ntp_adjtime, read only): an NTP
// daemon that disciplines the clock clears TIME_ERROR and keeps the error estimates.
class KernelClockHealth final : public IClockHealth {
 public:
  ClockHealthState Read() override;
};

}  // namespace vorel::hw
