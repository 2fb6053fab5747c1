#pragma once

// Stands in for the modem-line ioctls of a serial port on one pty, whose own
// ioctls would fail with ENOTTY: the test program's ioctl() answers TIOCM*
// for that device and hands every other call to the C library. So the real
// Qt SerialPort calls can be watched end to end.

#include <sys/types.h>

#include <string>
#include <vector>

namespace vorel::testing {

struct ModemLines {
  int Bits = 0;                    // TIOCM_RTS | TIOCM_DTR as they stand
  std::vector<std::string> Calls;  // "get", "bis rts", "bic rts dtr", "set dtr"
};

// Starts answering for the character device `device`, lines as given
// (the kernel raises RTS and DTR on every open of a real port).
void WatchModemLines(dev_t device, int bits);
ModemLines& WatchedModemLines();

}  // namespace vorel::testing
