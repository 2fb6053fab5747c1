#pragma once

#include <atomic>
#include <mutex>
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
  LineResult SetTransmitLine(bool on) noexcept override;
  LineResult CheckHeld() noexcept override;
  LineResult SwitchOffAll() noexcept override;
  // The same from another thread (a watchdog): false, having done nothing,
  // while a switch is in progress on the keying's thread.
  bool TrySwitchOffAll() noexcept;
  // The key line as last asked for: on until a switch-off.
  bool KeyOn() const noexcept { return FKeyOn.load(); }
  // The PTT/DFCW line as last asked for, the same way.
  bool PttOn() const noexcept { return FPttOn.load(); }

 private:
  LineResult ForEach(LineResult (IOutput::*line)(bool) noexcept, bool on) noexcept;

  LineResult SwitchOffAllHeld() noexcept;  // with FMutex held

  ISpeaker& FTone;
  std::vector<IOutput*> FOutputs;
  std::mutex FMutex;  // the keying's thread and a watchdog switch the same outputs
  std::atomic<bool> FKeyOn{false};
  std::atomic<bool> FPttOn{false};
};

}  // namespace vorel::hw
