#pragma once

#include <QTimer>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "hw/ClockHealth.h"

namespace vorel::cli {

// The clock's health around `vorel-cli run`: said at the start with the zone
// the times are told in, a warning or a refusal when a start on a time of day
// would run on a clock nobody keeps right, and said again whenever it changes.
class RunClockHealth {
 public:
  static constexpr int PollIntervalMs = 1000;

  // utc: the times of day the run shows are UTC ([clock] time=, --clock).
  RunClockHealth(hw::IClockHealth& source, bool utc);

  // Before anything is opened: the health on err, then a warning when
  // timedStart and the clock is not synchronised. With requireSynced, any
  // clock not known to be synchronised refuses the run (message on err,
  // false): a beacon told to need it never starts on a guess.
  [[nodiscard]] bool CheckAtStart(bool timedStart, bool requireSynced, std::ostream& err);
  // From now on looks every PollIntervalMs (in the Qt event loop) and says
  // the health through say each time it changes.
  void Watch(std::function<void(std::string_view)> say);
  // One look: says the health when synchronised, not synchronised or
  // unknown changed since the last look (not for every change of the error
  // estimate, which moves all the time).
  void Poll();
  // The health at the last look, as said ("clock synchronised, ±3 ms"), for
  // the status file's clock field.
  std::string Described() const { return hw::DescribeClockHealth(FLast); }
  const hw::ClockHealthState& Last() const { return FLast; }

 private:
  hw::IClockHealth& FSource;
  bool FUtc;
  hw::ClockHealthState FLast;
  std::function<void(std::string_view)> FSay;
  QTimer FTimer;
};

}  // namespace vorel::cli
