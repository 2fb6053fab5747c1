#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hw/DeviceError.h"

namespace vorel::hw {

// The two registers of a parallel port that the keyer touches.
class IParallelDevice {
 public:
  virtual ~IParallelDevice() = default;
  // Opens path and claims the port; never waits long for another driver to let go.
  virtual OpenResult Open(const std::string& path) = 0;
  virtual std::optional<std::uint8_t> ReadData() noexcept = 0;  // D0..D7; empty when unreadable
  virtual void WriteData(std::uint8_t value) noexcept = 0;
  virtual std::optional<std::uint8_t> ReadControl() noexcept = 0;
  virtual void WriteControl(std::uint8_t value) noexcept = 0;
  virtual bool Close() noexcept = 0;        // releases the claim; false on a close error
  virtual int Handle() const noexcept = 0;  // the open descriptor, -1 when closed
};

}  // namespace vorel::hw
