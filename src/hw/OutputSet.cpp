#include "hw/OutputSet.h"

#include <algorithm>

namespace vorel::hw {

namespace {
// The first failure is the one to report; later ones are its consequences.
void Keep(LineResult& first, LineResult next) noexcept {
  if (first.Ok() && !next.Ok()) first = std::move(next);
}
}  // namespace

void OutputSet::Add(IOutput& output) {
  const std::lock_guard<std::mutex> lock(FMutex);
  if (std::find(FOutputs.begin(), FOutputs.end(), &output) == FOutputs.end()) FOutputs.push_back(&output);
}

void OutputSet::Remove(IOutput& output) {
  const std::lock_guard<std::mutex> lock(FMutex);
  std::erase(FOutputs, &output);
}

LineResult OutputSet::ForEach(LineResult (IOutput::*line)(bool) noexcept, bool on) noexcept {
  LineResult first;
  for (IOutput* output : FOutputs) {
    LineResult result = (output->*line)(on);
    if (!result.Ok() && result.Output.empty()) result.Output = output->Name();
    Keep(first, std::move(result));
  }
  return first;
}

LineResult OutputSet::SetKeyLine(bool on) noexcept {
  const std::lock_guard<std::mutex> lock(FMutex);
  FKeyOn.store(on);
  return ForEach(&IOutput::SetKeyLine, on);
}

LineResult OutputSet::SetPttLine(bool on) noexcept {
  const std::lock_guard<std::mutex> lock(FMutex);
  FPttOn.store(on);
  return ForEach(&IOutput::SetPttLine, on);
}

LineResult OutputSet::SetTransmitLine(bool on) noexcept {
  const std::lock_guard<std::mutex> lock(FMutex);
  return ForEach(&IOutput::SetTransmitLine, on);
}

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

bool OutputSet::TrySwitchOffAll() noexcept {
  const std::unique_lock<std::mutex> lock(FMutex, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  static_cast<void>(SwitchOffAllHeld());  // the watchdog's own message says what happened
  return true;
}

LineResult OutputSet::SwitchOffAllHeld() noexcept {
  FKeyOn.store(false);
  FPttOn.store(false);
  LineResult first = ForEach(&IOutput::SetKeyLine, false);
  Keep(first, FTone.SpeakerOff());
  Keep(first, ForEach(&IOutput::SetPttLine, false));
  Keep(first, ForEach(&IOutput::SetTransmitLine, false));
  return first;
}

}  // namespace vorel::hw
