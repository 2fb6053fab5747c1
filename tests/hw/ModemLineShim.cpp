#include "ModemLineShim.h"

#include <dlfcn.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <ctime>

namespace vorel::testing {

namespace {

// ioctl() cannot be handed state, so the watched device lives here.
dev_t WatchedDevice = 0;
ModemLines Lines;

// The held parport's file, and the event its holder signals on letting go.
dev_t HeldParportDevice = 0;
ino_t HeldParportInode = 0;
int LetGo = -1;

bool HeldParport(int fd) {
  struct stat st {};
  return LetGo >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == HeldParportDevice &&
         st.st_ino == HeldParportInode;
}

// The kernel's claim sleeps interruptibly: a signal that the thread blocks
// does not end it, as ppoll's own wait is ended only by signals let through.
int ClaimHeldParport() {
  pollfd letGo{LetGo, POLLIN, 0};
  const timespec backstop{5, 0};
  const int rc = ::ppoll(&letGo, 1, &backstop, nullptr);
  return rc < 0 ? -1 : 0;
}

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

void HoldParport(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  HeldParportDevice = st.st_dev;
  HeldParportInode = st.st_ino;
  if (LetGo >= 0) ::close(LetGo);  // held again since the last letting go
  LetGo = ::eventfd(0, EFD_CLOEXEC);
}

void LetGoOfParport() {
  const std::uint64_t one = 1;
  if (LetGo < 0) return;
  [[maybe_unused]] const ssize_t told = ::write(LetGo, &one, sizeof one);
}

}  // namespace vorel::testing

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  using vorel::testing::Lines;
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);

  if (request == PPCLAIM && vorel::testing::HeldParport(fd)) return vorel::testing::ClaimHeldParport();

  const bool modemCall =
      request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
  if (modemCall && vorel::testing::Watched(fd)) {
    int* bits = static_cast<int*>(arg);
    const char* verb = request == TIOCMGET   ? "get"
                       : request == TIOCMSET ? "set"
                       : request == TIOCMBIS ? "bis"
                                             : "bic";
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
  static const auto real = reinterpret_cast<Ioctl>(::dlsym(RTLD_NEXT, "ioctl"));
  return real(fd, request, arg);
}
