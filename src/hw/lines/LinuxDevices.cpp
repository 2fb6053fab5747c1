/*
 * Hands out a new, separate device object on each call; the caller owns it and must open it.
 */
#include "hw/lines/LinuxDevices.h"

#include "hw/lines/PpdevDevice.h"
#include "hw/lines/QtSerialDevice.h"

namespace vorel::hw::lines {

std::unique_ptr<ISerialDevice> LinuxDevices::NewSerial() {
  return std::make_unique<QtSerialDevice>();
}

std::unique_ptr<IParallelDevice> LinuxDevices::NewParallel() {
  return std::make_unique<PpdevDevice>();
}

}  // namespace vorel::hw::lines
