#include "hw/lines/PpdevDevice.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>

#include "hw/lines/CallWithin.h"

namespace vorel::hw::lines {

namespace {

// How long a claim may wait for another driver or program to let go of the
// port: briefly when the user opens it, a mere moment for a single switch.
constexpr std::chrono::nanoseconds BriefClaim = std::chrono::milliseconds(100);
constexpr std::chrono::nanoseconds NoClaimWait = std::chrono::milliseconds(1);

}  // namespace

PpdevDevice::~PpdevDevice() {
  Close();
}

OpenResult PpdevDevice::Open(const std::string& path, ClaimWait wait) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd) return ResultFromErrno(errno);
  // PPCLAIM sleeps for as long as another driver or program holds the port.
  const int error = CallWithin(wait == ClaimWait::Brief ? BriefClaim : NoClaimWait,
                               [&fd] { return ::ioctl(fd.Get(), PPCLAIM) == 0 ? 0 : errno; });
  if (error != 0) return ResultFromErrno(error);
  FFd = std::move(fd);
  return {};
}

int PpdevDevice::Register(unsigned long request, unsigned char& byte) noexcept {
  if (!FFd) return EBADF;
  return ::ioctl(FFd.Get(), request, &byte) == 0 ? 0 : errno;
}

int PpdevDevice::ReadData(std::uint8_t& value) noexcept { return Register(PPRDATA, value); }

int PpdevDevice::WriteData(std::uint8_t value) noexcept { return Register(PPWDATA, value); }

int PpdevDevice::ReadControl(std::uint8_t& value) noexcept { return Register(PPRCONTROL, value); }

int PpdevDevice::WriteControl(std::uint8_t value) noexcept { return Register(PPWCONTROL, value); }

bool PpdevDevice::Close() noexcept {
  if (!FFd) return false;
  // Released even when the release fails: the close gives the port back anyway.
  const bool released = ::ioctl(FFd.Get(), PPRELEASE) == 0;
  return FFd.Reset() && released;
}

}  // namespace vorel::hw::lines
