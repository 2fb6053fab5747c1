#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "hw/IKeyLines.h"
#include "hw/ISpeaker.h"
#include "hw/UniqueFd.h"

class QSocketNotifier;

namespace vorel::hw {

// Switches the transmitter and the tone off on every way out of the program:
// key off, tone off, PTT/DFCW off, in that order. Make exactly one, after the
// port and the speaker (so it goes before they close their devices):
//
//   hw::LineDriver port(settings, run, config);
//   hw::Speaker speaker(*tone.Backend, clock, clock, pump);
//   hw::SafetyGuard guard(port, speaker);
//   guard.WatchSignals([&](int) { app.quit(); });
//   return app.exec();  // the guard switches off again as main returns
class SafetyGuard {
 public:
  SafetyGuard(IKeyLines& lines, ISpeaker& speaker);
  SafetyGuard(const SafetyGuard&) = delete;
  SafetyGuard& operator=(const SafetyGuard&) = delete;
  ~SafetyGuard();  // switches off, then gives the signals back

  // Key off, tone off, PTT/DFCW off, in that order.
  void SwitchOff() noexcept;

  // Catches SIGINT, SIGTERM and SIGHUP. The handler only writes to a pipe;
  // the Qt event loop then switches off and calls onSignal(signal), which
  // should quit. A second signal of the same kind ends the program at once.
  // False without a QCoreApplication, when another guard watches the signals
  // already, or when they could not be caught.
  bool WatchSignals(std::function<void(int signal)> onSignal);

 private:
  void SignalArrived();
  void StopWatching() noexcept;

  IKeyLines& FLines;
  ISpeaker& FSpeaker;
  std::function<void(int)> FOnSignal;
  UniqueFd FReadEnd;
  UniqueFd FWriteEnd;
  std::unique_ptr<QSocketNotifier> FNotifier;
  std::vector<std::pair<int, struct sigaction>> FPrevious;
};

}  // namespace vorel::hw
