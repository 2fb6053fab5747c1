#pragma once

#include <QSerialPort>

#include "hw/ISerialDevice.h"

namespace vorel::hw {

// A tty through Qt SerialPort, opened write-only so that nothing is ever read.
// Qt leaves the tty's hang-up-on-close flag alone, so the kernel drops DTR and
// RTS when the descriptor goes, even if the process dies.
class QtSerialDevice final : public ISerialDevice {
 public:
  OpenResult Open(const std::string& path) override;
  void ClearRtsDtr() noexcept override;
  void SetRts(bool on) noexcept override;
  void SetDtr(bool on) noexcept override;
  bool Close() noexcept override;
  int Handle() const noexcept override;

 private:
  QSerialPort FPort;
};

}  // namespace vorel::hw
