#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorel::hw::lines {

// Device nodes that may stand behind a COM or LPT number, found from directory
// listings and sysfs only. Nothing is opened: opening a tty raises its DTR and
// RTS, which can key a transmitter; Qt's port listing opens ttyS devices, so
// it is not used either.

// /dev/serial/by-id links (stable names of USB adapters), then ttyUSB*,
// ttyACM* and ttyS* in numeric order, without ttyS nodes that have no UART.
std::vector<std::string> SerialDeviceCandidates(const std::filesystem::path& dev = "/dev",
                                                const std::filesystem::path& sysTty = "/sys/class/tty");
// /dev/parport* in numeric order.
std::vector<std::string> ParallelDeviceCandidates(const std::filesystem::path& dev = "/dev");

// True when sysfs reports no UART behind a ttyS node (port type 0): the node
// exists on most PCs whether or not the port does.
bool NoUartBehind(const std::string& path, const std::filesystem::path& sysTty = "/sys/class/tty");

}  // namespace vorel::hw::lines
