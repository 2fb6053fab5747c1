#pragma once

#include <cstdint>
#include <string>

#include "hw/DeviceError.h"

namespace vorel::hw::lines {

// How long opening a parallel port may wait for another driver or program
// to let go of it: briefly when the user opens the port, not at all for a
// single switch of a port that is not held.
enum class ClaimWait : std::uint8_t { Brief, None };

// The two registers of a parallel port that the keyer touches. Register
// calls return 0 or the errno of the failed call.
class IParallelDevice {
 public:
  virtual ~IParallelDevice() = default;
  // Opens path and claims the port, waiting as `wait` says at the most.
  virtual OpenResult Open(const std::string& path, ClaimWait wait) = 0;
  virtual int ReadData(std::uint8_t& value) noexcept = 0;  // D0..D7
  virtual int WriteData(std::uint8_t value) noexcept = 0;
  virtual int ReadControl(std::uint8_t& value) noexcept = 0;
  virtual int WriteControl(std::uint8_t value) noexcept = 0;
  virtual bool Close() noexcept = 0;        // releases the claim; false on a close error
  virtual int Handle() const noexcept = 0;  // the open descriptor, -1 when closed
};

}  // namespace vorel::hw::lines
