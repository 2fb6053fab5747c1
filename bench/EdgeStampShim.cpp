/*
 * Puts its own ioctl() in front of the C library's: TIOCM* requests on the watched device act on
 * an in-memory word, and all other calls pass through. StampModemLines arms a run, ioctl() appends
 * to a fixed record, and TakeLineChanges empties it.
 */
#include "EdgeStampShim.h"

#include <dlfcn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>

#include <array>
#include <atomic>
#include <cstdarg>

namespace vorel::bench {

namespace {

// ioctl() cannot be handed state: the watched device and its record live here.
constexpr std::size_t Capacity = 1 << 16;
std::atomic<dev_t> Device{0};
int Bits = 0;  // only the keying thread switches
std::array<LineChange, Capacity> Changes;
std::atomic<std::size_t> Count{0};

bool Watched(int fd) {
  struct stat st {};
  const dev_t device = Device.load();
  return device != 0 && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device;
}

}  // namespace

// Device is stored last, so a call that matches the new device already finds its starting Bits and
// an empty record.
void StampModemLines(dev_t device, int bits) {
  Bits = bits;
  Count.store(0);
  Device.store(device);
}

std::size_t TakeLineChanges(LineChange* into, std::size_t capacity) {
  // The count is zeroed before the copy, so no line may switch meanwhile; entries beyond the
  // caller's capacity are dropped.
  const std::size_t n = std::min(Count.exchange(0), Capacity);
  for (std::size_t i = 0; i < n && i < capacity; ++i) into[i] = Changes[i];
  return std::min(n, capacity);
}

}  // namespace vorel::bench

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  using namespace vorel::bench;
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  const bool modemCall = request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
  if (modemCall && Watched(fd)) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int* bits = static_cast<int*>(arg);
    const int before = Bits;
    if (request == TIOCMGET) *bits = Bits;
    if (request == TIOCMSET) Bits = *bits;
    if (request == TIOCMBIS) Bits |= *bits;
    if (request == TIOCMBIC) Bits &= ~*bits;
    const int mask = TIOCM_RTS | TIOCM_DTR;
    // Only a real change is recorded: clearing RTS twice gives one entry.
    if ((Bits & mask) != (before & mask)) {
      const std::size_t at = Count.load(std::memory_order_relaxed);
      if (at < Capacity) {
        Changes[at] = {std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec, Bits & mask, before & mask};
        // Release order makes the entry visible before the count that covers it.
        Count.store(at + 1, std::memory_order_release);
      }
    }
    return 0;
  }
  using Ioctl = int (*)(int, unsigned long, void*);
  static const auto real = reinterpret_cast<Ioctl>(::dlsym(RTLD_NEXT, "ioctl"));
  return real(fd, request, arg);
}
