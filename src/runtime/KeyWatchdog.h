#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "hw/LineResult.h"

namespace vorel::runtime {

// A thread of its own that keeps a carrier from staying on when the keying
// stops running (an output call that hangs the keying thread, a stopped
// process): while the key is on and a step of the keying that was due is
// late by more than Limit (as its looks a quarter of a second apart see it),
// it switches everything off and says so once. When nothing is due (a test
// carrier held by hand, an idle QSO window) no step is late.
//
// The switch-off runs on a helper thread of the watchdog's, so a switch that
// hangs there too cannot hang the watchdog: when it has not returned within
// SwitchOffBound the watchdog gives up, which in the programs ends the
// process (the kernel then drops RTS and DTR through HUPCL and lets the GPIO
// lines go).
class KeyWatchdog {
 public:
  static constexpr std::chrono::milliseconds Limit{5'000};
  static constexpr std::chrono::milliseconds SwitchOffBound{1'000};
  static constexpr std::chrono::milliseconds LookEvery{250};

  struct Hooks {
    std::function<bool()> KeyOn;                // whether the key line is on now
    std::function<hw::LineResult()> SwitchOff;  // everything off, never waiting long for the keying
    std::function<std::int64_t()> NowMs;        // a steady clock; none: std::chrono::steady_clock
    // The switch-off did not return in time; none: EndProgram.
    std::function<void(std::string_view message)> GiveUp;
  };
  explicit KeyWatchdog(Hooks hooks);
  KeyWatchdog(const KeyWatchdog&) = delete;
  KeyWatchdog& operator=(const KeyWatchdog&) = delete;
  ~KeyWatchdog();

  // The keying ran a step; its next one is due within dueInMs (none: nothing
  // is due until the keying is told to do something).
  void Pet(std::optional<std::int64_t> dueInMs) noexcept;
  // The watchdog switched off since the last call (and forgets it).
  bool TakeTripped() noexcept;
  // What it said when it last switched off.
  static constexpr std::string_view TripMessage =
      "the keying stalled for more than 5 s with the key on, so key and PTT were switched off";

  // The message on stderr, then the process ends at once (exit status 1):
  // no destructor runs, since those would call the outputs that hang.
  [[noreturn]] static void EndProgram(std::string_view message) noexcept;

 private:
  static constexpr std::int64_t NothingDue = std::numeric_limits<std::int64_t>::max();
  void Watch();
  void Rescue();
  // On the watchdog's thread: everything off within SwitchOffBound, or GiveUp.
  void SwitchOffOrGiveUp(std::unique_lock<std::mutex>& lock);

  Hooks FHooks;
  std::atomic<std::int64_t> FDueAtMs{NothingDue};  // on NowMs
  std::atomic<bool> FTripped{false};
  std::mutex FMutex;  // guards FStop, FRescueAsked, FRescueDone and FRescueResult
  std::condition_variable FWake;
  std::condition_variable FRescued;
  bool FStop = false;
  std::uint64_t FRescueAsked = 0;
  std::uint64_t FRescueDone = 0;
  hw::LineResult FRescueResult;  // of the last switch-off
  std::thread FRescuer;  // last two: they start once everything above is set
  std::thread FThread;
};

}  // namespace vorel::runtime
