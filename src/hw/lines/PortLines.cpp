#include "hw/lines/PortLines.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace vorel::hw::lines {

namespace {

constexpr std::uint8_t KeyPinOp = 2;  // DB0, connector pin 2
constexpr std::uint8_t PttPinOp = 3;  // DB1, connector pin 3
constexpr std::uint8_t HighestPort = 16;

// Which register bit an LptPinOp operation drives; most ops are named after
// the connector pin of their bit.
struct PinTarget {
  bool Control;
  std::uint8_t Bit;
};

std::optional<PinTarget> TargetOf(std::uint8_t op) {
  if (op >= 2 && op <= 9) return PinTarget{false, static_cast<std::uint8_t>(op - 2)};
  switch (op) {
    case 0:
      return PinTarget{true, 0};  // strobe
    case 14:
      return PinTarget{true, 1};  // auto feed
    case 16:
      return PinTarget{true, 2};  // init
    default:
      return std::nullopt;
  }
}

bool PinOpHasEffect(std::uint8_t op, std::uint8_t value) { return op == 1 || (TargetOf(op) && value <= 1); }

// Read-modify-write, so the other bits keep the values read; op 1 writes the
// whole data byte without reading. 0 or the errno of the failed access.
int ApplyPinOp(IParallelDevice& device, std::uint8_t op, std::uint8_t value) noexcept {
  if (op == 1) return device.WriteData(value);
  const std::optional<PinTarget> target = TargetOf(op);
  if (!target || value > 1) return 0;
  std::uint8_t read = 0;
  if (const int error = target->Control ? device.ReadControl(read) : device.ReadData(read); error != 0) return error;
  const auto mask = static_cast<std::uint8_t>(1u << target->Bit);
  const auto next = static_cast<std::uint8_t>(value == 1 ? (read | mask) : (read & ~mask));
  return target->Control ? device.WriteControl(next) : device.WriteData(next);
}

// Why a serial device just opened is not used.
struct Refusal {
  std::int16_t CommId;
  std::string Reason;
};

// Drops both lines, makes the kernel drop them at any close (a crash
// included), and checks that they are down. A device with no modem lines
// answers ENOTTY or EINVAL; a program keying it would key nothing.
std::optional<Refusal> SettleSerial(ISerialDevice& device, const std::string& path,
                                    const std::string& portName, DeviceSetIn setIn) {
  const auto failed = [&](int error) {
    const OpenResult result{DeviceError::Other, std::strerror(error)};
    return Refusal{static_cast<std::int16_t>(-error),
                   DescribeFailure(path, result, DeviceKind::Serial, portName, setIn)};
  };
  const auto noLines = [&](int error) {
    if (error != ENOTTY && error != EINVAL) return failed(error);
    return Refusal{static_cast<std::int16_t>(-error), path + " has no RTS/DTR control lines"};
  };

  // The kernel has just raised DTR and RTS; nothing may come between.
  if (const int error = device.ClearRtsDtr(); error != 0) return noLines(error);
  if (const int error = device.SetHangUpOnClose(); error != 0) return failed(error);
  int bits = 0;
  if (const int error = device.ReadModemLines(bits); error != 0) return noLines(error);
  if ((bits & (TIOCM_RTS | TIOCM_DTR)) != 0) return Refusal{-EIO, path + ": RTS/DTR did not fall"};
  return std::nullopt;
}

// The first failure of two steps.
LineResult Either(LineResult first, LineResult second) { return first.Ok() ? std::move(second) : std::move(first); }

}  // namespace

PortLines::PortLines(settings::PortRef port, const settings::SideConfig& config, IDeviceFactory& devices,
                     DeviceSetIn setIn)
    : FPort(port), FConfig(config), FDevices(devices), FSetIn(setIn) {}

PortLines::~PortLines() { static_cast<void>(Close()); }

std::string PortLines::DevicePath() const { return FConfig.PortDevice(FPort.Name()); }

bool PortLines::Open() {
  // Opening again without a release would lose the device with its lines as they were.
  static_cast<void>(SwitchOffHeld());
  CloseHeld();
  FReason.clear();

  const std::string name = FPort.Name();
  if (FPort.IsNone() || FPort.Number < 1 || FPort.Number > HighestPort) {
    FCommId = -EINVAL;
    FReason = name + ": no such port; choose COM1 to COM9, LPT1 or LPT2";
    return false;
  }
  const std::string path = DevicePath();
  if (path.empty()) {
    FCommId = FailureCode(DeviceError::NotFound);
    FReason = name + ": no device set; " + WhereToSetPort(name, FSetIn);
    return false;
  }
  OpenResult result;
  int handle = -1;
  if (FPort.Parallel()) {
    auto device = FDevices.NewParallel();
    result = device->Open(path, ClaimWait::Brief);
    if (result.Ok()) {
      handle = device->Handle();
      FParallel = std::move(device);
    }
  } else {
    auto device = FDevices.NewSerial();
    result = device->Open(path);
    if (result.Ok()) {
      if (std::optional<Refusal> refusal = SettleSerial(*device, path, name, FSetIn)) {
        device->Close();
        FCommId = refusal->CommId;
        FReason = std::move(refusal->Reason);
        return false;
      }
      handle = device->Handle();
      FSerial = std::move(device);
    }
  }

  if (!result.Ok()) {
    FCommId = FailureCode(result.Error);
    FReason =
        DescribeFailure(path, result, FPort.Parallel() ? DeviceKind::Parallel : DeviceKind::Serial, name, FSetIn);
    return false;
  }
  FCommId = static_cast<std::int16_t>(std::clamp(handle, 0, 0x7FFF));
  FHeldPath = path;
  return true;
}

LineResult PortLines::Close() noexcept {
  const LineResult off = SwitchOffHeld();
  const bool held = FSerial || FParallel;
  const bool closed = CloseHeld();
  if (held && !closed) return Either(off, LineFailure(FHeldPath.empty() ? Name() : FHeldPath, EIO));
  if (!held) return LineFailure(Name(), ENODEV);  // nothing was held: no release took place
  return off;
}

LineResult PortLines::SetKeyLine(bool on) noexcept {
  FKeyOn = on;
  if (FPort.Parallel()) return LptPinOp(KeyPinOp, on ? 1 : 0);
  return SetSerialLine(!FSwap, on);
}

LineResult PortLines::SetPttLine(bool on) noexcept {
  FPttOn = on;
  if (FPort.Parallel()) return LptPinOp(PttPinOp, on ? 1 : 0);
  return SetSerialLine(FSwap, on);
}

LineResult PortLines::CheckHeld() noexcept {
  if (!FKeyOn && !FPttOn) return LineOk();
  struct Held {
    bool On;
    int Bit;  // in what the device reads back
    const char* Name;
  };
  int bits = 0;
  std::array<Held, 2> held{};
  if (FSerial) {
    if (const int error = FSerial->ReadModemLines(bits); error != 0) return LineFailure(FHeldPath, error);
    const bool keyOnRts = !FSwap;
    held = {Held{FKeyOn, keyOnRts ? TIOCM_RTS : TIOCM_DTR, keyOnRts ? "RTS" : "DTR"},
            Held{FPttOn, keyOnRts ? TIOCM_DTR : TIOCM_RTS, keyOnRts ? "DTR" : "RTS"}};
  } else if (FParallel) {
    std::uint8_t data = 0;
    if (const int error = FParallel->ReadData(data); error != 0) return LineFailure(FHeldPath, error);
    bits = data;
    held = {Held{FKeyOn, 1 << (KeyPinOp - 2), "DB0"}, Held{FPttOn, 1 << (PttPinOp - 2), "DB1"}};
  } else {
    return LineOk();  // nothing held: no line is on
  }
  for (const Held& line : held)
    if (line.On && (bits & line.Bit) == 0)
      return {FHeldPath, std::string(line.Name) + " fell while held on", {}};
  return LineOk();
}

LineResult PortLines::LptPinOp(std::uint8_t op, std::uint8_t value) noexcept {
  if (!PinOpHasEffect(op, value) || FPort.LptBase() == 0) return LineOk();
  if (FParallel) {
    const int error = ApplyPinOp(*FParallel, op, value);
    return error == 0 ? LineOk() : LineFailure(FHeldPath, error);
  }
  // Not held: claim the port for this one access, as the lines switch either way.
  const std::string path = DevicePath();
  auto device = FDevices.NewParallel();
  const OpenResult opened = device->Open(path, ClaimWait::None);
  if (!opened.Ok()) {
    return {path, DescribeFailure(path, opened, DeviceKind::Parallel, FPort.Name(), FSetIn)};
  }
  const int error = ApplyPinOp(*device, op, value);
  device->Close();
  return error == 0 ? LineOk() : LineFailure(path, error);
}

LineResult PortLines::SetSerialLine(bool rts, bool on) noexcept {
  if (!FSerial) return LineOk();  // nothing held: no line to change
  const int error = rts ? FSerial->SetRts(on) : FSerial->SetDtr(on);
  return error == 0 ? LineOk() : LineFailure(FHeldPath, error);
}

LineResult PortLines::SwitchOffHeld() noexcept {
  if (!FSerial && !FParallel) return LineOk();
  LineResult key = SetKeyLine(false);
  return Either(std::move(key), SetPttLine(false));
}

bool PortLines::CloseHeld() noexcept {
  bool closed = false;
  if (FSerial) closed = FSerial->Close();
  if (FParallel) closed = FParallel->Close();
  FSerial.reset();
  FParallel.reset();
  FHeldPath.clear();
  FKeyOn = false;
  FPttOn = false;
  return closed;
}

}  // namespace vorel::hw::lines
