#pragma once

#include <memory>

#include "hw/lines/IParallelDevice.h"
#include "hw/lines/ISerialDevice.h"

namespace vorel::hw::lines {

// Makes the unopened devices under a port's lines; tests hand in recorders.
class IDeviceFactory {
 public:
  virtual ~IDeviceFactory() = default;
  virtual std::unique_ptr<ISerialDevice> NewSerial() = 0;
  virtual std::unique_ptr<IParallelDevice> NewParallel() = 0;
};

}  // namespace vorel::hw::lines
