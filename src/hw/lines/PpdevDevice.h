/*
 * Gives byte-wide access to a parallel port's data and control registers, with the port's
 * descriptor held in a UniqueFd that Handle lends out without giving up.
 */
#pragma once

#include "hw/lines/IParallelDevice.h"
#include "hw/UniqueFd.h"

namespace vorel::hw::lines {

// A parallel port through Linux ppdev (/dev/parportN), claimed while open.
class PpdevDevice final : public IParallelDevice {
 public:
  ~PpdevDevice() override;
  OpenResult Open(const std::string& path, ClaimWait wait) override;
  int ReadData(std::uint8_t& value) noexcept override;
  int WriteData(std::uint8_t value) noexcept override;
  int ReadControl(std::uint8_t& value) noexcept override;
  int WriteControl(std::uint8_t value) noexcept override;
  bool Close() noexcept override;
  int Handle() const noexcept override { return FFd.Get(); }

 private:
  // The byte goes by reference, so one signature can serve both reading and writing requests.
  int Register(unsigned long request, unsigned char& byte) noexcept;
  UniqueFd FFd;
};

}  // namespace vorel::hw::lines
