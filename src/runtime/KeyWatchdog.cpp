#include "runtime/KeyWatchdog.h"

#include <cstdio>

namespace vorel::runtime {

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds CheckEvery{250};
}  // namespace

KeyWatchdog::KeyWatchdog(std::function<bool()> keyOn, std::function<bool()> switchOff)
    : FKeyOn(std::move(keyOn)),
      FSwitchOff(std::move(switchOff)),
      FThread([this] { Watch(); }) {}

KeyWatchdog::~KeyWatchdog() {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
}

// A count, not a time: the keying reads no clock for it.
void KeyWatchdog::Pet() noexcept { FPets.fetch_add(1, std::memory_order_relaxed); }

bool KeyWatchdog::TakeTripped() noexcept { return FTripped.exchange(false); }

void KeyWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(FMutex);
  std::uint64_t seen = FPets.load(std::memory_order_relaxed);
  Clock::time_point since = Clock::now();  // when seen was first seen
  while (!FWake.wait_for(lock, CheckEvery, [this] { return FStop; })) {
    const std::uint64_t pets = FPets.load(std::memory_order_relaxed);
    const Clock::time_point now = Clock::now();
    if (pets != seen) {
      seen = pets;
      since = now;
      continue;
    }
    if (now - since < Limit || !FKeyOn()) continue;
    if (!FSwitchOff()) continue;  // a switch in progress: next round
    FTripped.store(true);
    since = now;  // told once per stall
    std::fputs("vorel: the keying stalled for more than 5 s with the key on: key and PTT switched off\n", stderr);
  }
}

}  // namespace vorel::runtime
