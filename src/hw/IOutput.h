#pragma once

#include <string>

#include "hw/LineResult.h"
#include "settings/KeyerSettings.h"

namespace vorel::hw {

// One way to the transmitter: a serial or parallel port, GPIO lines, a rig's
// CAT PTT, the sound card. true is always "on", whatever the wiring. Line
// calls never throw and never wait long; every failure is in the result.
class IOutput {
 public:
  virtual ~IOutput() = default;
  // What the user calls it in messages: "COM1", "LPT2", "GPIO", "rig", "audio".
  virtual std::string Name() const = 0;
  // Takes hold of the device with every line off; false when it is missing,
  // busy or refused, with FailureReason() saying why.
  virtual bool Open() = 0;
  // One line a person can act on, naming the device, for the last failed Open.
  virtual std::string FailureReason() const = 0;
  // A transmission begins: the output takes what it needs of its settings
  // (which line is the key line, the mode).
  virtual void TakeRunSettings(const settings::KeyerSettings& settings) noexcept = 0;
  virtual LineResult SetKeyLine(bool on) noexcept = 0;  // key the carrier
  virtual LineResult SetPttLine(bool on) noexcept = 0;  // PTT in QRSS, frequency select in DFCW
  // The transmitter around the text in DFCW and FSKCW (IKeyLines::SetTransmitLine); most outputs have no use for it.
  virtual LineResult SetTransmitLine(bool on) noexcept {
    static_cast<void>(on);
    return LineOk();
  }
  // Checks that what is held on still is (a lost line, a dead rig); cheap enough for every tick.
  virtual LineResult CheckHeld() noexcept { return LineOk(); }
  // Lets the device go (its lines fall first); a failed close is in the
  // result, and the device counts as let go all the same.
  virtual LineResult Close() noexcept = 0;
};

}  // namespace vorel::hw
