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
  if (std::find(FOutputs.begin(), FOutputs.end(), &output) == FOutputs.end()) FOutputs.push_back(&output);
}

void OutputSet::Remove(IOutput& output) { std::erase(FOutputs, &output); }

LineResult OutputSet::ForEach(LineResult (IOutput::*line)(bool) noexcept, bool on) noexcept {
  LineResult first;
  for (IOutput* output : FOutputs) {
    LineResult result = (output->*line)(on);
    if (!result.Ok() && result.Output.empty()) result.Output = output->Name();
    Keep(first, std::move(result));
  }
  return first;
}

LineResult OutputSet::SetKeyLine(bool on) noexcept { return ForEach(&IOutput::SetKeyLine, on); }

LineResult OutputSet::SetPttLine(bool on) noexcept { return ForEach(&IOutput::SetPttLine, on); }

LineResult OutputSet::SwitchOffAll() noexcept {
  LineResult first = SetKeyLine(false);
  Keep(first, FTone.SpeakerOff());
  Keep(first, SetPttLine(false));
  return first;
}

}  // namespace vorel::hw
