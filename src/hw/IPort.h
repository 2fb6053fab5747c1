#pragma once

#include <cstdint>
#include <string>

#include "hw/IKeyLines.h"

namespace vorel::hw {

// The transmitter port: the two lines plus opening and releasing the device
// behind PortNumber. Only the transmission window opens, releases or switches it.
class IPort : public IKeyLines {
 public:
  // Opens COMn (parallel false) or LPTn (parallel true) and holds it; false when
  // the device is missing, busy or refused, with FailureReason() saying why.
  virtual bool OpenPort(bool parallel, std::uint8_t n) = 0;
  // Closes the held device; false when the close failed (it counts as released).
  virtual bool ReleasePort() = 0;
  // 1: LPT1 at 0x378, 2: LPT2 at 0x278; anything else keeps the current base.
  virtual void SelectLptBase(std::uint8_t m) = 0;
  // One line a person can act on, naming the device, for the last failed open.
  virtual std::string FailureReason() const = 0;
};

}  // namespace vorel::hw
