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
      FLastPet(Clock::now().time_since_epoch().count()),
      FThread([this] { Watch(); }) {}

KeyWatchdog::~KeyWatchdog() {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
}

void KeyWatchdog::Pet() noexcept { FLastPet.store(Clock::now().time_since_epoch().count()); }

bool KeyWatchdog::TakeTripped() noexcept { return FTripped.exchange(false); }

void KeyWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(FMutex);
  while (!FWake.wait_for(lock, CheckEvery, [this] { return FStop; })) {
    const Clock::time_point last{Clock::duration(FLastPet.load())};
    if (Clock::now() - last < Limit || !FKeyOn()) continue;
    if (!FSwitchOff()) continue;  // a switch in progress: next round
    FTripped.store(true);
    Pet();  // told once per stall
    std::fputs("vorel: the keying stalled for more than 5 s with the key on: key and PTT switched off\n", stderr);
  }
}

}  // namespace vorel::runtime
