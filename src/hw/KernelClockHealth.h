#pragma once

#include "hw/ClockHealth.h"

namespace vorel::hw {

// The state from what ntp_adjtime (modes 0, a read that needs no privilege)
// returns: its result (TIME_ERROR when the clock is unsynchronised, -1 when
// the call failed), the status bits (STA_UNSYNC) and the two error estimates
// in microseconds.
ClockHealthState ClockHealthOf(int result, int status, long estimatedErrorUs, long maxErrorUs);

// The kernel's synchronisation state of CLOCK_REALTIME, as NTP daemons
// (chrony, ntpd, systemd-timesyncd) keep it.
class KernelClockHealth final : public IClockHealth {
 public:
  ClockHealthState Read() override;
};

}  // namespace vorel::hw
