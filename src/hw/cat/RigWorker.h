#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "hw/LineResult.h"

struct s_rig;

namespace vorel::hw::cat {

// The one thread that talks to an open rig, so that no line of the keying
// waits for a CAT round trip. The PTT asked for is handed over and sent only
// when it differs from what the rig last confirmed; while the PTT is on, the
// rig is asked once a second whether it still is. A failure stays until the
// rig is let go: a rig that stopped answering is lost, like an unplugged port.
class RigWorker {
 public:
  // `rig` is open with its PTT off; it is used on the worker's thread alone
  // from here on, and the caller closes it after Stop().
  RigWorker(s_rig* rig, std::string device);
  ~RigWorker();
  RigWorker(const RigWorker&) = delete;
  RigWorker& operator=(const RigWorker&) = delete;

  // Hands over the PTT wanted; returns at once.
  void AskPtt(bool on) noexcept;
  // The first failure since the rig was opened: a refused switch, no answer,
  // a PTT found off while held on. Never waits for the rig.
  LineResult Failure() const noexcept;
  // Waits until everything asked so far has been sent; false when `bound`
  // passed first. For callers that may wait, never the keying.
  bool Settle(std::chrono::milliseconds bound) noexcept;
  // The rig's own answer to "is PTT on?", asked on the worker's thread and
  // waited for; nothing when it cannot say within `bound`.
  std::optional<bool> ReadPtt(std::chrono::milliseconds bound) noexcept;
  // PTT off unless the rig confirmed it off already, then the thread ends.
  // Ok when the rig's PTT is known to be off at the end.
  LineResult Stop() noexcept;

  static constexpr std::chrono::milliseconds CheckEvery{1000};

 private:
  void Run() noexcept;
  LineResult SendPtt(bool on) noexcept;
  LineResult CheckPtt() noexcept;       // while held on
  void Note(const LineResult& result);  // with FMutex held

  s_rig* FRig;
  const std::string FDevice;  // "rig 127.0.0.1:4532", as a failure names it

  mutable std::mutex FMutex;  // guards what follows; never held over a rig call
  std::condition_variable FChanged;
  bool FWanted = false;
  std::uint64_t FAsked = 0;    // requests handed over, a PTT or a reading
  std::uint64_t FHandled = 0;  // requests the worker has finished
  bool FReadWanted = false;
  std::optional<bool> FRead;  // the answer to the last reading
  bool FStopping = false;
  bool FStopped = false;
  std::optional<bool> FConfirmed = false;  // the rig's PTT as it last answered; nothing after a failure
  LineResult FFailure;

  std::thread FThread;  // last: starts once everything above is set
};

}  // namespace vorel::hw::cat
