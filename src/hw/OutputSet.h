#pragma once

#include <atomic>
#include <chrono>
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
  // The switch-off from another thread (the watchdog, a signal), bounded:
  // it waits SwitchWaitMs for a switch in progress to end, so that it comes
  // after it. When none ends (a call that hangs), every output is switched
  // off beside that call (an output's line calls bear a second caller then),
  // and once more after it should it end within another SwitchWaitMs.
  LineResult SwitchOffNow() noexcept;
  static constexpr std::chrono::milliseconds SwitchWaitMs{300};
  // SwitchOffNow, and no line comes on again until ReleaseHold: a switch on
  // meanwhile does nothing. For a stop that must not be undone by a step of
  // the keying still under way.
  LineResult HoldOff() noexcept;
  // A new start: lines may come on again.
  void ReleaseHold() noexcept { FHeldOff.store(false); }
  bool HeldOff() const noexcept { return FHeldOff.load(); }
  // The key line as last asked for: on from the moment it is asked on until
  // a switch-off of it has returned.
  bool KeyOn() const noexcept { return FKeyOn.load(); }
  // The PTT/DFCW line as last asked for, the same way.
  bool PttOn() const noexcept { return FPttOn.load(); }

 private:
  LineResult ForEach(LineResult (IOutput::*line)(bool) noexcept, bool on) noexcept;
  // A switch on the keying's thread; on is dropped while held off.
  LineResult Switch(LineResult (IOutput::*line)(bool) noexcept, std::atomic<bool>* asked, bool on) noexcept;
  LineResult SwitchOffAllHeld() noexcept;  // with FMutex or FListMutex held

  ISpeaker& FTone;
  std::vector<IOutput*> FOutputs;  // changed with both mutexes held, read with either
  // One switch at a time from the keying's thread. Held across output calls,
  // so nothing that must not wait for a hung call takes it.
  std::mutex FMutex;
  // Held by Add/Remove and by SwitchOffNow, never by a switch of the keying's
  // thread: an output stays in place while SwitchOffNow calls it. Taken after
  // FMutex, never before it.
  std::mutex FListMutex;
  std::atomic<bool> FKeyOn{false};
  std::atomic<bool> FPttOn{false};
  std::atomic<bool> FHeldOff{false};
};

}  // namespace vorel::hw
