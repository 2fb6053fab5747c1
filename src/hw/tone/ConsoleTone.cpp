/*
 * Sounds and silences the console beep through one ioctl that takes a timer divisor, with zero for
 * silence. Opening walks the consoles in order, keeps the first that accepts a silencing request
 * and moves its descriptor into the backend, which uses it for its later calls.
 */
#include "hw/tone/ConsoleTone.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "hw/DeviceError.h"

namespace vorel::hw::tone {

LineResult ConsoleTone::Sound(unsigned long divisor) noexcept {
  return ::ioctl(FFd.Get(), KIOCSOUND, divisor) == 0 ? LineOk() : LineFailure(FPath, errno);
}

LineResult ConsoleTone::SetDivisor(std::uint16_t divisor) noexcept { return Sound(divisor); }

LineResult ConsoleTone::Off() noexcept { return Sound(0); }

ToneOutput OpenConsoleBeep(const std::vector<std::string>& consoles) {
  ToneOutput out{nullptr, "console", {}, {}};
  for (const std::string& path : consoles) {
    // O_NOCTTY keeps the console from becoming this process's controlling terminal.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    // Silencing is the test: the kernel allows the beep only from a text console or with privilege.
    const int error = !fd ? errno : ::ioctl(fd.Get(), KIOCSOUND, 0UL) != 0 ? errno : 0;
    if (error == 0) {
      out.Backend = std::make_unique<ConsoleTone>(std::move(fd), path);
      out.Device = path;
      out.Problem.clear();
      return out;
    }
    // The first console's failure is the one reported; later consoles are still tried.
    if (!out.Problem.empty()) continue;
    // With fd set, EPERM came from the ioctl and not from open, so this advice fits.
    if (fd && error == EPERM)
      out.Problem = path +
                    ": the console beep works only for a program started on a text console; "
                    "choose output=pcspeaker in the [sound] section of vorel.ini";
    else
      out.Problem = DescribeFailure(path, ResultFromErrno(error), DeviceKind::Console, {});
  }
  return out;
}

}  // namespace vorel::hw::tone
