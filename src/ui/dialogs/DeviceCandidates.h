#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorel::ui {

// Device nodes that may stand behind a COM or LPT number, found by listing
// directories only. Nothing is opened: opening a tty raises DTR and RTS, which
// can key a transmitter, so Qt's port listing is not used either.

// /dev/serial/by-id links (stable names for USB adapters), then ttyUSB*,
// ttyACM* and ttyS* in numeric order.
std::vector<std::string> SerialDeviceCandidates(const std::filesystem::path& dev = "/dev");
// /dev/parport* in numeric order.
std::vector<std::string> ParallelDeviceCandidates(const std::filesystem::path& dev = "/dev");

}  // namespace vorel::ui
