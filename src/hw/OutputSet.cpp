#include "hw/OutputSet.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vorel::hw {

namespace {
// The first failure is the one to report; later ones are its consequences.
void Keep(LineResult& first, LineResult next) noexcept {
  if (first.Ok() && !next.Ok()) first = std::move(next);
}

// A bounded wait for a lock, by polling: a switch takes well under a
// millisecond, and a poll is what the thread sanitizer can follow
// (timed_mutex's clocked lock it cannot).
bool TryLockWithin(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds limit) noexcept {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}
}  // namespace

void OutputSet::Add(IOutput& output) {
  const std::lock_guard<std::mutex> switching(FMutex);
  const std::lock_guard<std::mutex> list(FListMutex);
  if (std::find(FOutputs.begin(), FOutputs.end(), &output) == FOutputs.end()) FOutputs.push_back(&output);
}

void OutputSet::Remove(IOutput& output) {
  const std::lock_guard<std::mutex> switching(FMutex);
  const std::lock_guard<std::mutex> list(FListMutex);
  std::erase(FOutputs, &output);
}

LineResult OutputSet::ForEach(LineResult (IOutput::*line)(bool) noexcept, bool on) noexcept {
  LineResult first;
  for (IOutput* output : FOutputs) {
    LineResult result = (output->*line)(on);
    // An output that filled in its own name keeps it.
    if (!result.Ok() && result.Output.empty()) result.Output = output->Name();
    Keep(first, std::move(result));
  }
  return first;
}

LineResult OutputSet::Switch(LineResult (IOutput::*line)(bool) noexcept, std::atomic<bool>* asked,
                             bool on) noexcept {
  const std::lock_guard<std::mutex> lock(FMutex);
  // Checked under the lock, so a hold that came before this switch wins.
  if (on && FHeldOff.load()) return LineOk();
  // On before the calls, off once they returned: a switch-off that hangs
  // leaves the line on for whoever watches it.
  if (asked && on) asked->store(true);
  LineResult result = ForEach(line, on);
  if (asked && !on) asked->store(false);
  return result;
}

LineResult OutputSet::SetKeyLine(bool on) noexcept { return Switch(&IOutput::SetKeyLine, &FKeyOn, on); }

LineResult OutputSet::SetPttLine(bool on) noexcept { return Switch(&IOutput::SetPttLine, &FPttOn, on); }

LineResult OutputSet::SetTransmitLine(bool on) noexcept { return Switch(&IOutput::SetTransmitLine, nullptr, on); }

LineResult OutputSet::CheckHeld() noexcept {
  const std::lock_guard<std::mutex> lock(FMutex);
  LineResult first;
  for (IOutput* output : FOutputs) {
    LineResult result = output->CheckHeld();
    if (!result.Ok() && result.Output.empty()) result.Output = output->Name();
    Keep(first, std::move(result));
  }
  return first;
}

LineResult OutputSet::SwitchOffAll() noexcept {
  const std::lock_guard<std::mutex> lock(FMutex);
  return SwitchOffAllHeld();
}

LineResult OutputSet::SwitchOffNow() noexcept {
  const std::lock_guard<std::mutex> list(FListMutex);
  std::unique_lock<std::mutex> switching(FMutex, std::defer_lock);
  if (TryLockWithin(switching, SwitchWaitMs)) return SwitchOffAllHeld();
  LineResult first = SwitchOffAllHeld();
  // A slow switch that ends now may have put a line on after the one above.
  if (TryLockWithin(switching, SwitchWaitMs)) Keep(first, SwitchOffAllHeld());
  return first;
}

LineResult OutputSet::HoldOff() noexcept {
  FHeldOff.store(true);
  return SwitchOffNow();
}

LineResult OutputSet::SwitchOffAllHeld() noexcept {
  LineResult first = ForEach(&IOutput::SetKeyLine, false);
  FKeyOn.store(false);
  Keep(first, FTone.SpeakerOff());
  Keep(first, ForEach(&IOutput::SetPttLine, false));
  FPttOn.store(false);
  Keep(first, ForEach(&IOutput::SetTransmitLine, false));
  return first;
}

}  // namespace vorel::hw
