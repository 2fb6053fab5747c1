#pragma once

#include "hw/lines/IDeviceFactory.h"

namespace vorel::hw::lines {

// The real devices: Qt SerialPort for COMn, ppdev for LPTn.
class LinuxDevices final : public IDeviceFactory {
 public:
  std::unique_ptr<ISerialDevice> NewSerial() override;
  std::unique_ptr<IParallelDevice> NewParallel() override;
};

}  // namespace vorel::hw::lines
