#include "hw/QtSerialDevice.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace vorel::hw {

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

void QtSerialDevice::ClearRtsDtr() noexcept {
  if (!FPort.isOpen()) return;
  // One call, so neither line stays up while the other falls.
  int lines = TIOCM_RTS | TIOCM_DTR;
  ::ioctl(FPort.handle(), TIOCMBIC, &lines);
}

void QtSerialDevice::SetRts(bool on) noexcept {
  if (FPort.isOpen()) FPort.setRequestToSend(on);
}

void QtSerialDevice::SetDtr(bool on) noexcept {
  if (FPort.isOpen()) FPort.setDataTerminalReady(on);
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

}  // namespace vorel::hw
