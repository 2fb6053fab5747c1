#include "hw/KernelClockHealth.h"

#include <sys/timex.h>

namespace vorel::hw {

ClockHealthState ClockHealthOf(int result, int status, long estimatedErrorUs, long maxErrorUs) {
  if (result == -1) return {};
  // The kernel answers TIME_ERROR while STA_UNSYNC or STA_CLOCKERR is set and
  // when a PPS source it was told to follow is lost: in each case the clock
  // is not known to be right.
  const bool synchronised = result != TIME_ERROR && (status & STA_UNSYNC) == 0;
  return {.Known = true, .Synchronised = synchronised, .EstimatedErrorUs = estimatedErrorUs,
          .MaxErrorUs = maxErrorUs};
}

ClockHealthState KernelClockHealth::Read() {
  timex state{};
  state.modes = 0;  // read only: nothing is changed, so no privilege is needed
  const int result = ::ntp_adjtime(&state);
  return ClockHealthOf(result, state.status, state.esterror, state.maxerror);
}

}  // namespace vorel::hw
