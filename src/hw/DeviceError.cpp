/*
 * Turns a failed open or check of a device into a small class of error, and that class into a line
 * of advice or a negative code. An errno goes through ResultFromErrno, either from a caller or
 * from CheckDeviceAccess, which probes the node without opening it. The resulting OpenResult then
 * feeds DescribeFailure, while FailureCode needs just its class. Nothing is kept between calls,
 * but the permission advice looks at the node again when it is worded.
 */
#include "hw/DeviceError.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vorel::hw {

namespace {

std::string_view DefaultGroup(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Serial:
      return "dialout";
    case DeviceKind::Parallel:
      return "lp";
    case DeviceKind::PcSpeaker:
      return "input";
    case DeviceKind::Console:
      return "tty";
  }
  return "dialout";
}

std::string_view KindText(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Serial:
      return "a serial port";
    case DeviceKind::Parallel:
      return "a parallel port";
    case DeviceKind::PcSpeaker:
      return "a PC-speaker input device";
    case DeviceKind::Console:
      return "a console";
  }
  return "a device";
}

// The group that grants read and write on the node, when the node says so;
// otherwise the group the distribution uses for this kind of device.
std::string AccessGroup(const std::string& path, DeviceKind kind) {
  struct stat st {};
  // Root's group (gid 0) is passed over even when it may write, so the advice never tells a user
  // to join it.
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWGRP) != 0 && st.st_gid != 0) {
    std::array<char, 1024> buffer{};
    struct group entry {};
    struct group* found = nullptr;
    // A gid without a group entry also returns 0, with found left null, hence both tests. The name
    // lies in buffer, so it is copied into the returned string before buffer goes away.
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
      return found->gr_name;
  }
  return std::string(DefaultGroup(kind));
}

std::string WhereToSet(DeviceKind kind, std::string_view portName, DeviceSetIn setIn) {
  // An empty portName means a tone device, which has no port setting to point at.
  if (!portName.empty()) return WhereToSetPort(portName, setIn);
  return kind == DeviceKind::PcSpeaker ? "load the pcspkr module (sudo modprobe pcspkr)"
                                       : "choose another [sound] output in vorel.ini";
}

}  // namespace

OpenResult ResultFromErrno(int error) {
  switch (error) {
    case 0:
      return {};
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
      return {DeviceError::NotFound, {}};
    case EACCES:
    case EPERM:
    case EROFS:
      return {DeviceError::PermissionDenied, {}};
    case EBUSY:
    case EAGAIN:
    case EINTR:
      return {DeviceError::Busy, {}};
    case ENOTTY:
    case EINVAL:
    case ENOTDIR:
    case EISDIR:
      return {DeviceError::WrongKind, {}};
    default:
      // Only this class carries Detail, since DescribeFailure has no fixed wording for it.
      return {DeviceError::Other, std::strerror(error)};
  }
}

OpenResult CheckDeviceAccess(const std::string& path, DeviceKind kind) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ResultFromErrno(errno);
  // Tested before the permissions, so a regular file is reported as the wrong kind even when it is
  // also unwritable.
  if (!S_ISCHR(st.st_mode)) return {DeviceError::WrongKind, {}};
  // The tone devices are written only; the ports are opened for reading too.
  const int mode = kind == DeviceKind::Serial || kind == DeviceKind::Parallel ? R_OK | W_OK : W_OK;
  // access judges by the real user and group IDs, not the effective ones.
  if (::access(path.c_str(), mode) != 0) return ResultFromErrno(errno);
  return {};
}

std::string WhereToSetPort(std::string_view portName, DeviceSetIn setIn) {
  switch (setIn) {
    case DeviceSetIn::SettingsFile: return "set " + std::string(portName) + " in the [ports] section of vorel.ini";
    case DeviceSetIn::PortDialog: return "choose another device for " + std::string(portName) + " in Setup > Port";
  }
  return {};
}

std::string DescribeFailure(const std::string& path, const OpenResult& result, DeviceKind kind,
                            std::string_view portName, DeviceSetIn setIn) {
  const std::string where = WhereToSet(kind, portName, setIn);
  switch (result.Error) {
    case DeviceError::None:
      return {};
    case DeviceError::NotFound:
      if (kind == DeviceKind::Parallel)
        return path + ": no such device; load the ppdev module (sudo modprobe ppdev) or " + where;
      // For COM3 at /dev/ttyS9 with SettingsFile: "/dev/ttyS9: no such device; set COM3 in the
      // [ports] section of vorel.ini (vorel-cli probe lists the candidates)".
      return path + ": no such device; " + where + " (vorel-cli probe lists the candidates)";
    case DeviceError::PermissionDenied:
      return path + ": permission denied; add your user to the " + AccessGroup(path, kind) +
             " group and log in again";
    case DeviceError::Busy:
      return path + ": busy, in use by another program; close that program or " + where;
    case DeviceError::WrongKind:
      return path + ": not " + std::string(KindText(kind)) + "; " + where;
    case DeviceError::Other:
      return path + ": " + result.Detail + "; " + where;
  }
  return {};
}

// One code stands for each class, so the first errno is not preserved: ENODEV becomes NotFound and
// leaves here as -ENOENT.
std::int16_t FailureCode(DeviceError error) {
  switch (error) {
    case DeviceError::None:
      return 0;
    case DeviceError::NotFound:
      return -ENOENT;
    case DeviceError::PermissionDenied:
      return -EACCES;
    case DeviceError::Busy:
      return -EBUSY;
    case DeviceError::WrongKind:
      return -ENOTTY;
    case DeviceError::Other:
      return -EIO;
  }
  return -EIO;
}

}  // namespace vorel::hw
