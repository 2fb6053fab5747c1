/*
 * Makes each port device on the heap, still unopened; the caller owns it and must open it.
 */
#include "hw/LinuxDevices.h"

#include "hw/PpdevDevice.h"
#include "hw/QtSerialDevice.h"

namespace vorel::hw {

std::unique_ptr<ISerialDevice> LinuxDevices::NewSerial() {
  return std::make_unique<QtSerialDevice>();
}

std::unique_ptr<IParallelDevice> LinuxDevices::NewParallel() {
  return std::make_unique<PpdevDevice>();
}

}  // namespace vorel::hw
