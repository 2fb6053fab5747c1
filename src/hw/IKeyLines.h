#pragma once

namespace vorel::hw {

// The two transmitter lines as the keyer sees them: true is always "on",
// whatever the wiring. Calls never fail and never block.
class IKeyLines {
 public:
  virtual ~IKeyLines() = default;
  virtual void SetKeyLine(bool on) noexcept = 0;  // key the carrier
  virtual void SetPttLine(bool on) noexcept = 0;  // PTT in QRSS, frequency select in DFCW
};

}  // namespace vorel::hw
