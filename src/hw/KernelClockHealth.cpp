#include "hw/KernelClockHealth.h"

#include <sys/timex.h>

namespace vorel::hw {

ClockHealthState KernelClockHealth::Read() {
  timex tx{};  // modes 0: nothing is changed
  const int state = ::ntp_adjtime(&tx);
  if (state == -1) return {};
  return {true, state != TIME_ERROR, static_cast<std::int64_t>(tx.esterror), static_cast<std::int64_t>(tx.maxerror)};
}

}  // namespace vorel::hw
