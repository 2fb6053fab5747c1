#pragma once

#include <memory>

#include "hw/IParallelDevice.h"
#include "hw/ISerialDevice.h"

namespace vorel::hw {

// Makes the unopened devices under the line driver; tests hand in recorders.
class IDeviceFactory {
 public:
  virtual ~IDeviceFactory() = default;
  virtual std::unique_ptr<ISerialDevice> NewSerial() = 0;
  virtual std::unique_ptr<IParallelDevice> NewParallel() = 0;
};

}  // namespace vorel::hw
