/*
 * Defines an ioctl() that the program's calls reach before the C library's. Modem-line requests on
 * the watched device are recorded and answered from Lines; the rest go on to the real function.
 * WatchModemLines sets the device and clears the record, and until it is called everything is
 * passed on.
 */
#include "ModemLineShim.h"

#include <dlfcn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include <cerrno>
#include <ctime>
#include <cstdarg>

namespace vorel::testing {

namespace {

// ioctl() cannot be handed state, so the watched device lives here.
dev_t WatchedDevice = 0;
ModemLines Lines;

std::string Names(int bits) {
  std::string names;
  if (bits & TIOCM_RTS) names += " rts";
  if (bits & TIOCM_DTR) names += " dtr";
  return names;
}

bool Watched(int fd) {
  struct stat st {};
  // Compares device numbers, so it matches whichever descriptor has the device open. Zero means
  // nothing is watched.
  return WatchedDevice != 0 && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == WatchedDevice;
}

}  // namespace

void WatchModemLines(dev_t device, int bits) {
  WatchedDevice = device;
  Lines = {bits, {}, {}, {}};
}

ModemLines& WatchedModemLines() {
  return Lines;
}

}  // namespace vorel::testing

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  using vorel::testing::Lines;
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);

  const bool modemCall =
      request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
  if (modemCall && vorel::testing::Watched(fd)) {
    int* bits = static_cast<int*>(arg);
    const char* verb = request == TIOCMGET   ? "get"
                       : request == TIOCMSET ? "set"
                       : request == TIOCMBIS ? "bis"
                                             : "bic";
    // For TIOCMGET the argument is output and may be uninitialised, so its bits are not named.
    const std::string call = request == TIOCMGET ? std::string(verb) : verb + vorel::testing::Names(*bits);
    Lines.Calls.push_back(call);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Lines.CallsAtUs.push_back(std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000);
    // A hung-up tty refuses every call, the reading of its termios too (EIO).
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return -1;
    if (const auto failing = Lines.Fail.find(call); failing != Lines.Fail.end()) {
      errno = failing->second;
      return -1;
    }
    if (request == TIOCMGET) *bits = Lines.Bits;
    if (request == TIOCMSET) Lines.Bits = *bits;
    if (request == TIOCMBIS) Lines.Bits |= *bits;
    if (request == TIOCMBIC) Lines.Bits &= ~*bits;
    return 0;
  }
  using Ioctl = int (*)(int, unsigned long, void*);
  // RTLD_NEXT skips this definition; a plain call to ioctl would come back here without end.
  static const auto real = reinterpret_cast<Ioctl>(::dlsym(RTLD_NEXT, "ioctl"));
  return real(fd, request, arg);
}
