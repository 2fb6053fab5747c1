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

// Where a person changes the device behind a port: the [ports] section of
// vorel.ini (vorel-cli, the service), or the port dialog's Device box, which
// the windows show beside the failure.
enum class DeviceSetIn : std::uint8_t { SettingsFile, PortDialog };

// One line a person can act on: names the device and what to do.
// portName ("COM3", "LPT1") names the port whose device to change, where
// setIn says; empty for tone devices.
std::string DescribeFailure(const std::string& path, const OpenResult& result, DeviceKind kind,
                            std::string_view portName, DeviceSetIn setIn = DeviceSetIn::SettingsFile);
// "set COM3 in the [ports] section of vorel.ini", "choose another device for COM3 in Setup > Port"
std::string WhereToSetPort(std::string_view portName, DeviceSetIn setIn);

// The negative code a failed open leaves in CommId (minus the errno behind it).
std::int16_t FailureCode(DeviceError error);

}  // namespace vorel::hw
