#pragma once

#include <QSerialPort>

#include "hw/lines/ISerialDevice.h"

namespace vorel::hw::lines {

// A tty through Qt SerialPort (which takes the lock file other programs
// respect), opened write-only so that nothing is ever read. The modem lines
// are switched with the tty's own ioctls, so a failure keeps its errno.
class QtSerialDevice final : public ISerialDevice {
 public:
  OpenResult Open(const std::string& path) override;
  int ClearRtsDtr() noexcept override;
  int SetRts(bool on) noexcept override;
  int SetDtr(bool on) noexcept override;
  int SetHangUpOnClose() noexcept override;
  int ReadModemLines(int& bits) noexcept override;
  bool Close() noexcept override;
  int Handle() const noexcept override;

 private:
  int ModemLines(unsigned long request, int lines) noexcept;

  QSerialPort FPort;
};

}  // namespace vorel::hw::lines
