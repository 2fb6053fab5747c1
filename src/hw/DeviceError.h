#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::hw {

// What kind of device a path should be; it decides which group grants access.
enum class DeviceKind : std::uint8_t { Serial, Parallel, PcSpeaker, Console };

// Why a device could not be used.
enum class DeviceError : std::uint8_t { None, NotFound, PermissionDenied, Busy, WrongKind, Other };

struct OpenResult {
  DeviceError Error = DeviceError::None;
  std::string Detail;  // the system's own words, for Other

  bool Ok() const { return Error == DeviceError::None; }
};

// Classifies a failed system call's errno.
OpenResult ResultFromErrno(int error);

// Checks a device node with stat and access only, never opening it: opening a
// serial port raises DTR and RTS.
OpenResult CheckDeviceAccess(const std::string& path, DeviceKind kind);

// One line a person can act on: names the device and what to do.
// portName ("COM3", "LPT1") names the vorel.ini key to change; empty for tone devices.
std::string DescribeFailure(const std::string& path, const OpenResult& result, DeviceKind kind,
                            std::string_view portName);

// The negative code a failed open leaves in CommId (minus the errno behind it).
std::int16_t FailureCode(DeviceError error);

}  // namespace vorel::hw
