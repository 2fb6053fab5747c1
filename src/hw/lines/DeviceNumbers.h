#pragma once

#include <cstdint>

namespace vorel::hw::lines {

// The families of character devices a port in vorel.ini may point to, told by
// the device numbers alone (Linux's devices.txt), so a device is never opened
// to find out: opening a serial port raises DTR and RTS.
enum class TtyFamily : std::uint8_t {
  PseudoTerminal,       // Unix98 and legacy BSD pty masters and slaves, /dev/ptmx
  ControllingTerminal,  // /dev/tty, whatever terminal the process has
  SystemConsole,        // /dev/console
  VirtualConsole,       // /dev/tty0../dev/tty63
  MemoryDevice,         // /dev/null, /dev/zero and the like
  SerialPort,           // ttyS (8250), ttyUSB, ttyACM, ttyAMA and the other UARTs, the old cua nodes
  Unknown,              // a dynamic major: most USB and PCI serial drivers outside the table
};

// The family of the character device major:minor.
TtyFamily FamilyOf(std::uint32_t major, std::uint32_t minor);

// True for the families that have no RTS and DTR to switch: keying through
// them fails or is silently lost. An unknown family may be a real UART.
bool HasNoModemLines(TtyFamily family);

}  // namespace vorel::hw::lines
