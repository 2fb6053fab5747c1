#pragma once

#include <string>

#include "hw/LineResult.h"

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
  virtual LineResult SetKeyLine(bool on) noexcept = 0;  // key the carrier
  virtual LineResult SetPttLine(bool on) noexcept = 0;  // PTT in QRSS, frequency select in DFCW
  // Lines off, then the device is let go; harmless when nothing is held.
  virtual void Close() noexcept = 0;
};

}  // namespace vorel::hw
