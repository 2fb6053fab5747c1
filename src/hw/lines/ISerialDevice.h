#pragma once

#include <string>

#include "hw/DeviceError.h"

namespace vorel::hw::lines {

// A serial device used only for its RTS and DTR outputs: no data is sent or
// read. Line calls return 0 or the errno of the failed call.
class ISerialDevice {
 public:
  virtual ~ISerialDevice() = default;
  // Opens path and holds it; the kernel raises DTR and RTS on every open.
  virtual OpenResult Open(const std::string& path) = 0;
  virtual int ClearRtsDtr() noexcept = 0;  // both lines off in one call
  virtual int SetRts(bool on) noexcept = 0;
  virtual int SetDtr(bool on) noexcept = 0;
  // Sets HUPCL, so that the kernel drops both lines when the device is closed,
  // a crash of the program included.
  virtual int SetHangUpOnClose() noexcept = 0;
  // The modem lines as they stand, as TIOCM_* bits.
  virtual int ReadModemLines(int& bits) noexcept = 0;
  virtual bool Close() noexcept = 0;        // false when the close reported an error
  virtual int Handle() const noexcept = 0;  // the open descriptor, -1 when closed
};

}  // namespace vorel::hw::lines
