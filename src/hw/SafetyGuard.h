#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "hw/IKeyLines.h"
#include "hw/UniqueFd.h"

class QSocketNotifier;

namespace vorel::hw {

// Switches the transmitter and the tone off on every way out of the program,
// through the outputs' one switch-off (key, tone, PTT/DFCW). Make exactly one,
// after the outputs (so it goes before they close their devices):
//
//   hw::SafetyGuard guard(outputs);
//   guard.WatchSignals([&](int) { app.quit(); });
//   return app.exec();  // the guard switches off again as main returns
class SafetyGuard {
 public:
  explicit SafetyGuard(IKeyLines& lines);
  SafetyGuard(const SafetyGuard&) = delete;
  SafetyGuard& operator=(const SafetyGuard&) = delete;
  ~SafetyGuard();  // switches off, then gives the signals back

  // Key off, tone off, PTT/DFCW off, in that order.
  LineResult SwitchOff() noexcept;

  // Catches SIGINT, SIGTERM and SIGHUP. The handler only writes to a pipe;
  // the Qt event loop then switches off and calls onSignal(signal), which
  // should quit. A second signal of the same kind ends the program at once.
  // False without a QCoreApplication, when another guard watches the signals
  // already, or when they could not be caught. With onReload (a service that
  // re-reads its settings on SIGHUP), SIGHUP switches nothing off, calls
  // onReload instead, and stays caught for the next one.
  bool WatchSignals(std::function<void(int signal)> onSignal, std::function<void()> onReload = {});

 private:
  void SignalArrived();
  void StopWatching() noexcept;

  IKeyLines& FLines;
  std::function<void(int)> FOnSignal;
  std::function<void()> FOnReload;
  UniqueFd FReadEnd;
  UniqueFd FWriteEnd;
  std::unique_ptr<QSocketNotifier> FNotifier;
  std::vector<std::pair<int, struct sigaction>> FPrevious;
};

}  // namespace vorel::hw
