#pragma once

#include <vector>

#include "hw/IKeyLines.h"
#include "hw/IOutput.h"
#include "hw/ISpeaker.h"

namespace vorel::hw {

// Every way to the transmitter that is configured, driven as one: each
// switch goes to every output, every result is checked, and the first
// failure is what the caller sees. It holds the one switch-off of the program.
class OutputSet final : public IKeyLines {
 public:
  explicit OutputSet(ISpeaker& tone) : FTone(tone) {}

  // The outputs are not owned; one is added once and stays until Remove.
  void Add(IOutput& output);
  void Remove(IOutput& output);

  LineResult SetKeyLine(bool on) noexcept override;
  LineResult SetPttLine(bool on) noexcept override;
  LineResult SwitchOffAll() noexcept override;

 private:
  LineResult ForEach(LineResult (IOutput::*line)(bool) noexcept, bool on) noexcept;

  ISpeaker& FTone;
  std::vector<IOutput*> FOutputs;
};

}  // namespace vorel::hw
