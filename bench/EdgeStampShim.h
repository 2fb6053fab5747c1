#pragma once

// The modem lines of one pty, answered in this process in place of the
// kernel (whose pty refuses TIOCM* with ENOTTY), with every change of RTS or
// DTR stamped on CLOCK_REALTIME the moment the real Qt SerialPort call makes
// it. Written by the keying thread, read once the run has stopped.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace vorel::bench {

struct LineChange {
  std::int64_t AtNs;  // CLOCK_REALTIME
  int Bits;           // TIOCM_RTS | TIOCM_DTR after the change
  int Before;
};

// Starts answering for the character device, lines as the kernel leaves a port it opens.
void StampModemLines(dev_t device, int bits);
// The changes since the last call (and forgets them).
std::size_t TakeLineChanges(LineChange* into, std::size_t capacity);

}  // namespace vorel::bench
