/*
 * Sorts a character device into a family by its major and minor numbers, then tells whether that
 * family lacks RTS and DTR. Both steps depend on their arguments alone, with no shared state and
 * no device access. A number that matches no entry becomes Unknown, which the second step does not
 * rule out as a port with lines.
 */
#include "hw/lines/DeviceNumbers.h"

namespace vorel::hw::lines {

namespace {

// Majors from the kernel's Documentation/admin-guide/devices.txt.
constexpr std::uint32_t MemoryMajor = 1;
constexpr std::uint32_t LegacyPtyMasterMajor = 2;
constexpr std::uint32_t LegacyPtySlaveMajor = 3;
constexpr std::uint32_t TtyMajor = 4;       // virtual consoles below 64, ttyS from 64
constexpr std::uint32_t AltTtyMajor = 5;    // tty, console, ptmx, then the cua callout nodes
constexpr std::uint32_t FirstUnix98Master = 128;
constexpr std::uint32_t LastUnix98Slave = 143;  // masters 128..135, slaves 136..143
constexpr std::uint32_t AcmMajor = 166;
constexpr std::uint32_t UsbSerialMajor = 188;
constexpr std::uint32_t LowDensitySerialMajor = 204;  // ttyAMA, ttySAC and other SoC UARTs

constexpr std::uint32_t FirstSerialMinor = 64;

}  // namespace

TtyFamily FamilyOf(std::uint32_t major, std::uint32_t minor) {
  switch (major) {
    case MemoryMajor:
      return TtyFamily::MemoryDevice;
    case LegacyPtyMasterMajor:
    case LegacyPtySlaveMajor:
      return TtyFamily::PseudoTerminal;
    case TtyMajor:
      // Major 4 is shared, so the minor decides: 4:63 is still a virtual console, 4:64 is ttyS0.
      return minor < FirstSerialMinor ? TtyFamily::VirtualConsole : TtyFamily::SerialPort;
    case AltTtyMajor:
      if (minor == 0) return TtyFamily::ControllingTerminal;
      if (minor == 1) return TtyFamily::SystemConsole;
      if (minor == 2) return TtyFamily::PseudoTerminal;
      // Minors 3 to 63 lie between the named nodes and the callout range, so they stay Unknown.
      return minor >= FirstSerialMinor ? TtyFamily::SerialPort : TtyFamily::Unknown;
    case AcmMajor:
    case UsbSerialMajor:
    case LowDensitySerialMajor:
      return TtyFamily::SerialPort;
    default:
      break;
  }
  // Checked after the switch because it is a range: 136 gives PseudoTerminal, 144 falls through to
  // Unknown.
  if (major >= FirstUnix98Master && major <= LastUnix98Slave) return TtyFamily::PseudoTerminal;
  return TtyFamily::Unknown;
}

bool HasNoModemLines(TtyFamily family) {
  switch (family) {
    case TtyFamily::PseudoTerminal:
    case TtyFamily::ControllingTerminal:
    case TtyFamily::SystemConsole:
    case TtyFamily::VirtualConsole:
    case TtyFamily::MemoryDevice:
      return true;
    case TtyFamily::SerialPort:
    case TtyFamily::Unknown:
      return false;
  }
  // Reached only by a value outside the enumerators, which is then treated like Unknown.
  return false;
}

}  // namespace vorel::hw::lines
