#pragma once

#include "hw/LineResult.h"

namespace vorel::hw {

// The two transmitter lines as the keyer sees them, on every output at once,
// and the tone beside them: true is always "on", whatever the wiring. Calls
// never throw and never wait long; a failed switch is in the result.
class IKeyLines {
 public:
  virtual ~IKeyLines() = default;
  virtual LineResult SetKeyLine(bool on) noexcept = 0;  // key the carrier
  virtual LineResult SetPttLine(bool on) noexcept = 0;  // PTT in QRSS, frequency select in DFCW
  // The transmitter on around the text where the PTT/DFCW line carries the
  // frequency (DFCW, FSKCW; QRSS keys its PTT on that line itself): for an
  // output that keys a PTT of its own, as a line beside the sound card does.
  virtual LineResult SetTransmitLine(bool on) noexcept {
    static_cast<void>(on);
    return LineOk();
  }
  // Checks that what is held on still is (a lost line, a dead rig); cheap enough for every tick.
  virtual LineResult CheckHeld() noexcept { return LineOk(); }
  // Key off, tone off, PTT/DFCW off, in that order, everywhere; every step is
  // tried even when one fails, and the first failure is returned.
  virtual LineResult SwitchOffAll() noexcept = 0;
};

}  // namespace vorel::hw
