#include "hw/lines/QtSerialDevice.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace vorel::hw::lines {

OpenResult QtSerialDevice::Open(const std::string& path) {
  // A /dev/serial/by-id link is locked under the tty it names, as other programs lock it.
  std::error_code ec;
  const std::filesystem::path device = std::filesystem::canonical(path, ec);
  if (ec) return ResultFromErrno(ec.value());

  FPort.setPortName(QString::fromStdString(device.string()));
  if (FPort.open(QIODevice::WriteOnly)) return {};

  switch (FPort.error()) {
    case QSerialPort::DeviceNotFoundError:
      return {DeviceError::NotFound, {}};
    case QSerialPort::PermissionError:
      // Qt says "permission" both for a refused node and for a port another program holds.
      if (::access(device.c_str(), R_OK | W_OK) != 0) return ResultFromErrno(errno);
      return {DeviceError::Busy, {}};
    case QSerialPort::UnsupportedOperationError:
      return {DeviceError::WrongKind, {}};
    default:
      return {DeviceError::Other, FPort.errorString().toStdString()};
  }
}

int QtSerialDevice::ModemLines(unsigned long request, int lines) noexcept {
  if (!FPort.isOpen()) return EBADF;
  return ::ioctl(FPort.handle(), request, &lines) == 0 ? 0 : errno;
}

// One call, so neither line stays up while the other falls.
int QtSerialDevice::ClearRtsDtr() noexcept { return ModemLines(TIOCMBIC, TIOCM_RTS | TIOCM_DTR); }

int QtSerialDevice::SetRts(bool on) noexcept { return ModemLines(on ? TIOCMBIS : TIOCMBIC, TIOCM_RTS); }

int QtSerialDevice::SetDtr(bool on) noexcept { return ModemLines(on ? TIOCMBIS : TIOCMBIC, TIOCM_DTR); }

int QtSerialDevice::SetHangUpOnClose() noexcept {
  if (!FPort.isOpen()) return EBADF;
  const int fd = FPort.handle();
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return errno;
  tio.c_cflag |= HUPCL;
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return errno;
  // tcsetattr succeeds when any part of the change took, so read it back.
  if (::tcgetattr(fd, &tio) != 0) return errno;
  return (tio.c_cflag & HUPCL) != 0 ? 0 : EINVAL;
}

int QtSerialDevice::ReadModemLines(int& bits) noexcept {
  if (!FPort.isOpen()) return EBADF;
  return ::ioctl(FPort.handle(), TIOCMGET, &bits) == 0 ? 0 : errno;
}

bool QtSerialDevice::Close() noexcept {
  if (!FPort.isOpen()) return false;
  FPort.clearError();
  FPort.close();
  return FPort.error() == QSerialPort::NoError;
}

int QtSerialDevice::Handle() const noexcept {
  return FPort.isOpen() ? FPort.handle() : -1;
}

}  // namespace vorel::hw::lines
