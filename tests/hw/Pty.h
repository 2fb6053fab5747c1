#pragma once

// A pseudo-terminal standing in for a serial port (its modem lines answered
// by ModemLineShim), which a test can hang up as an unplugged adapter.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>

#include <string>

#include "hw/UniqueFd.h"

namespace vorel::testing {

// A pty pair: the slave is the "serial port" the driver opens.
class Pty {
 public:
  Pty() : FMaster(::posix_openpt(O_RDWR | O_NOCTTY)) {
    const int master = FMaster.Get();
    if (FMaster && ::grantpt(master) == 0 && ::unlockpt(master) == 0) FSlave = ::ptsname(master);
    // A serial port hangs up on close by default; a pty does not.
    SetHangUpOnClose(true);
  }
  const std::string& Slave() const { return FSlave; }
  dev_t Device() const {
    struct stat st {};
    return ::stat(FSlave.c_str(), &st) == 0 ? st.st_rdev : 0;
  }
  // A descriptor of the test's own on the slave, to watch its settings.
  hw::UniqueFd OpenOwn() const {
    return hw::UniqueFd(::open(FSlave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  }
  // `stty hupcl` or `stty -hupcl`.
  void SetHangUpOnClose(bool on) const {
    const hw::UniqueFd fd = OpenOwn();
    termios tio{};
    if (fd && ::tcgetattr(fd.Get(), &tio) == 0) {
      tio.c_cflag = on ? (tio.c_cflag | HUPCL) : (tio.c_cflag & ~tcflag_t{HUPCL});
      ::tcsetattr(fd.Get(), TCSANOW, &tio);
    }
  }
  static bool HangsUpOnClose(const hw::UniqueFd& fd) {
    termios tio{};
    return ::tcgetattr(fd.Get(), &tio) == 0 && (tio.c_cflag & HUPCL) != 0;
  }
  // Closing the master hangs the slave up, as unplugging an adapter does.
  void HangUp() { FMaster.Reset(); }

 private:
  hw::UniqueFd FMaster;
  std::string FSlave;
};

}  // namespace vorel::testing
