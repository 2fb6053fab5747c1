#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "hw/OutputSet.h"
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
  explicit SafetyGuard(OutputSet& outputs);
  SafetyGuard(const SafetyGuard&) = delete;
  SafetyGuard& operator=(const SafetyGuard&) = delete;
  ~SafetyGuard();  // switches off, then gives the signals back

  // Key off, tone off, PTT/DFCW off, in that order, without waiting long
  // for a switch in progress (OutputSet::SwitchOffNow).
  LineResult SwitchOff() noexcept;

  // Catches SIGINT, SIGTERM and SIGHUP. The handler only writes to a pipe;
  // the Qt event loop then switches everything off and holds it off (no
  // line comes on again until a new start: OutputSet::HoldOff), and calls
  // onSignal(signal), which should quit. A second signal of the same kind
  // ends the program at once. False without a QCoreApplication, when another
  // guard watches the signals already, or when they could not be caught.
  // With onReload (a service that re-reads its settings on SIGHUP), SIGHUP
  // switches nothing off, calls onReload instead, and stays caught.
  //
  // SIGTSTP, SIGTTIN and SIGTTOU (Ctrl-Z, a background read or write) hold
  // everything off before the process stops as they ask; once SIGCONT has
  // it going again, onContinued(signal, how long it was stopped) is called
  // with the lines still held off. SIGSTOP cannot be caught: the process
  // stops with the lines as they are (the watchdog switches them off after
  // SIGCONT). SIGPIPE is ignored while the guard watches: a write to a
  // closed pipe fails and ends nothing.
  bool WatchSignals(std::function<void(int signal)> onSignal, std::function<void()> onReload = {},
                    std::function<void(int signal, std::int64_t stoppedMs)> onContinued = {});

 private:
  void SignalArrived();
  void StopHere(int signal);
  void StopWatching() noexcept;

  OutputSet& FOutputs;
  std::function<void(int)> FOnSignal;
  std::function<void()> FOnReload;
  std::function<void(int, std::int64_t)> FOnContinued;
  UniqueFd FReadEnd;
  UniqueFd FWriteEnd;
  std::unique_ptr<QSocketNotifier> FNotifier;
  std::vector<std::pair<int, struct sigaction>> FPrevious;
};

}  // namespace vorel::hw
