#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vorel::runtime {

// A thread of its own that keeps a carrier from staying on when the keying
// stops running (an output call that hangs the keying thread): while the key
// is on and no step of the keying came for Limit (as its looks a quarter of a
// second apart see it), it switches the key and the PTT off and says so once.
// Steps of the keying come at least every 400 ms, so a live transmission
// never trips it.
class KeyWatchdog {
 public:
  static constexpr std::chrono::milliseconds Limit{5'000};

  // keyOn: whether the key line is on now; switchOff: everything off, from
  // this thread; false when the outputs were busy and it should try again.
  KeyWatchdog(std::function<bool()> keyOn, std::function<bool()> switchOff);
  KeyWatchdog(const KeyWatchdog&) = delete;
  KeyWatchdog& operator=(const KeyWatchdog&) = delete;
  ~KeyWatchdog();

  // The keying ran a step.
  void Pet() noexcept;
  // The watchdog switched off since the last call (and forgets it).
  bool TakeTripped() noexcept;

 private:
  void Watch();

  std::function<bool()> FKeyOn;
  std::function<bool()> FSwitchOff;
  std::atomic<std::uint64_t> FPets{0};
  std::atomic<bool> FTripped{false};
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FStop = false;
  std::thread FThread;  // last: it starts once everything above is set
};

}  // namespace vorel::runtime
