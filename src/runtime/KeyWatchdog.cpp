/*
 * Two threads keep a stalled carrier from staying on. Pet stores when the next step is due,
 * without taking the mutex; Watch looks at that time periodically and, when it is long past with
 * the key on, asks Rescue for the switch-off through a pair of counters. TakeTripped then lets the
 * keying learn of it.
 */
#include "runtime/KeyWatchdog.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace vorel::runtime {

namespace {
std::int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

KeyWatchdog::KeyWatchdog(Hooks hooks) : FHooks(std::move(hooks)) {
  // Both defaults are in place before the threads start, because the threads read FHooks without a
  // lock.
  if (!FHooks.NowMs) FHooks.NowMs = SteadyNowMs;
  if (!FHooks.GiveUp) FHooks.GiveUp = [](std::string_view message) { EndProgram(message); };
  FRescuer = std::thread([this] { Rescue(); });
  FThread = std::thread([this] { Watch(); });
}

KeyWatchdog::~KeyWatchdog() {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
  FRescuer.join();
}

void KeyWatchdog::Pet(std::optional<std::int64_t> dueInMs) noexcept {
  FDueAtMs.store(dueInMs ? FHooks.NowMs() + *dueInMs : NothingDue, std::memory_order_relaxed);
}

bool KeyWatchdog::TakeTripped() noexcept { return FTripped.exchange(false); }

void KeyWatchdog::EndProgram(std::string_view message) noexcept {
  const std::string line = "vorel: " + std::string(message) + "; ending the program\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

void KeyWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(FMutex);
  while (!FWake.wait_for(lock, LookEvery, [this] { return FStop; })) {
    const std::int64_t due = FDueAtMs.load(std::memory_order_relaxed);
    // With due at 10000, a look at 15000 still passes (5000 is not over Limit) and one at 15001
    // goes on to ask KeyOn.
    if (due == NothingDue || FHooks.NowMs() - due <= Limit.count() || !FHooks.KeyOn()) continue;
    // Told once per stall: the next step of the keying says what is due again.
    FDueAtMs.store(NothingDue, std::memory_order_relaxed);
    SwitchOffOrGiveUp(lock);
  }
}

void KeyWatchdog::SwitchOffOrGiveUp(std::unique_lock<std::mutex>& lock) {
  // The number identifies this request: only a switch-off begun after it raises FRescueDone that
  // far, so an earlier one cannot satisfy the wait.
  const std::uint64_t asked = ++FRescueAsked;
  FWake.notify_all();
  if (!FRescued.wait_for(lock, SwitchOffBound, [&] { return FRescueDone >= asked || FStop; })) {
    lock.unlock();
    FHooks.GiveUp("the keying stalled with the key on and the switch-off did not return within 1 s");
    lock.lock();
    return;
  }
  FTripped.store(true);
  std::string line = "vorel: " + std::string(TripMessage);
  if (!FRescueResult.Ok()) line += " (" + FRescueResult.Device + ": " + FRescueResult.Error + ")";
  std::fprintf(stderr, "%s\n", line.c_str());
}

void KeyWatchdog::Rescue() {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FWake.wait(lock, [this] { return FStop || FRescueAsked > FRescueDone; });
    if (FStop) return;
    const std::uint64_t asked = FRescueAsked;
    // SwitchOff runs unlocked, since Watch must retake FMutex for its timed wait to end even while
    // this call hangs.
    lock.unlock();
    // Every output that answers is off; the one that failed is named in
    // the watchdog's line and is the keying's to find at its next switch.
    hw::LineResult result = FHooks.SwitchOff();
    lock.lock();
    FRescueResult = std::move(result);
    FRescueDone = asked;
    FRescued.notify_all();
  }
}

}  // namespace vorel::runtime
