/*
 * Reads and writes the data and control bytes of a parallel port through one owned descriptor; an
 * empty read result can be told from a byte of 0.
 */
#pragma once

#include "hw/IParallelDevice.h"
#include "hw/UniqueFd.h"

namespace vorel::hw {

// A parallel port through Linux ppdev (/dev/parportN), claimed while open.
class PpdevDevice final : public IParallelDevice {
 public:
  ~PpdevDevice() override;
  OpenResult Open(const std::string& path) override;
  std::optional<std::uint8_t> ReadData() noexcept override;
  void WriteData(std::uint8_t value) noexcept override;
  std::optional<std::uint8_t> ReadControl() noexcept override;
  void WriteControl(std::uint8_t value) noexcept override;
  bool Close() noexcept override;
  // Gives -1 while no descriptor is held.
  int Handle() const noexcept override { return FFd.Get(); }

 private:
  UniqueFd FFd;
};

}  // namespace vorel::hw
