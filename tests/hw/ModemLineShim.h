#pragma once

// Stands in for the modem-line ioctls of a serial port on one pty, whose own
// ioctls would fail with ENOTTY: the test program's ioctl() answers TIOCM*
// for that device and hands every other call to the C library. So the real
// Qt SerialPort calls can be watched end to end. Once the pty is hung up
// (its master closed) the calls fail as the kernel fails them, with EIO, as
// those of an unplugged adapter do.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorel::testing {

struct ModemLines {
  int Bits = 0;                    // TIOCM_RTS | TIOCM_DTR as they stand
  std::vector<std::string> Calls;  // "get", "bis rts", "bic rts dtr", "set dtr"; failed ones too
  std::vector<std::int64_t> CallsAtUs;  // CLOCK_REALTIME as each call of Calls came, in us
  std::map<std::string, int> Fail;  // calls, named as in Calls, that fail with this errno and change nothing
};

// Starts answering for the character device `device`, lines as given
// (the kernel raises RTS and DTR on every open of a real port); no call fails.
void WatchModemLines(dev_t device, int bits);
ModemLines& WatchedModemLines();

// PPCLAIM on the file at `path` sleeps until LetGoOfParport() or, so that a
// claim without a bound still ends the test, for 5 s.
void HoldParport(const std::string& path);
void LetGoOfParport();

}  // namespace vorel::testing
