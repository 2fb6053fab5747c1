#include "hw/LineDriver.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "hw/LinuxDevices.h"

namespace vorel::hw {

namespace {

constexpr std::uint16_t Lpt1Base = 0x378;
constexpr std::uint16_t Lpt2Base = 0x278;
constexpr std::uint8_t KeyPinOp = 2;  // DB0, connector pin 2
constexpr std::uint8_t PttPinOp = 3;  // DB1, connector pin 3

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

// The LPT number behind a base address; 0 for a base we know no device for.
std::uint8_t LptOfBase(std::uint16_t base) {
  if (base == Lpt1Base) return 1;
  if (base == Lpt2Base) return 2;
  return 0;
}

// Read-modify-write, so the other bits keep the values read. Op 1 writes the
// whole data byte without reading.
void ApplyPinOp(IParallelDevice& device, std::uint8_t op, std::uint8_t value) noexcept {
  if (op == 1) {
    device.WriteData(value);
    return;
  }
  const std::optional<PinTarget> target = TargetOf(op);
  if (!target || value > 1) return;
  const std::optional<std::uint8_t> read = target->Control ? device.ReadControl() : device.ReadData();
  if (!read) return;
  const auto mask = static_cast<std::uint8_t>(1u << target->Bit);
  const auto next = static_cast<std::uint8_t>(value == 1 ? (*read | mask) : (*read & ~mask));
  if (target->Control)
    device.WriteControl(next);
  else
    device.WriteData(next);
}

bool PinOpHasEffect(std::uint8_t op, std::uint8_t value) {
  return op == 1 || (TargetOf(op) && value <= 1);
}

}  // namespace

LineDriver::LineDriver(const settings::KeyerSettings& settings, settings::RunState& run,
                       const settings::SideConfig& config)
    : FSettings(settings),
      FRun(run),
      FConfig(config),
      FOwnDevices(std::make_unique<LinuxDevices>()),
      FDevices(*FOwnDevices) {}

LineDriver::LineDriver(const settings::KeyerSettings& settings, settings::RunState& run,
                       const settings::SideConfig& config, IDeviceFactory& devices)
    : FSettings(settings), FRun(run), FConfig(config), FDevices(devices) {}

LineDriver::~LineDriver() {
  SwitchOffHeld();
  CloseHeld();
}

bool LineDriver::OpenPort(bool parallel, std::uint8_t n) {
  // Opening again without a release would lose the first device with its lines as they were.
  SwitchOffHeld();
  CloseHeld();
  FReason.clear();

  const std::string name = std::string(parallel ? "LPT" : "COM") + std::to_string(n);
  if (n < 1 || n > 16) {
    FRun.CommId = -EINVAL;
    FReason = name + ": no such port; choose COM1 to COM9, LPT1 or LPT2";
    return false;
  }
  if (parallel) SelectLptBase(n);

  const std::string path = FConfig.PortDevice(name);
  if (path.empty()) {
    FRun.CommId = FailureCode(DeviceError::NotFound);
    FReason = name + ": no device set; set " + name + " in the [ports] section of vorel.ini";
    return false;
  }
  OpenResult result;
  int handle = -1;
  if (parallel) {
    auto device = FDevices.NewParallel();
    result = device->Open(path);
    if (result.Ok()) {
      handle = device->Handle();
      FParallel = std::move(device);
      FHeldLpt = n;
    }
  } else {
    auto device = FDevices.NewSerial();
    result = device->Open(path);
    if (result.Ok()) {
      // The kernel has just raised DTR and RTS; nothing may come between.
      device->ClearRtsDtr();
      handle = device->Handle();
      FSerial = std::move(device);
    }
  }

  if (!result.Ok()) {
    FRun.CommId = FailureCode(result.Error);
    FReason = DescribeFailure(path, result, parallel ? DeviceKind::Parallel : DeviceKind::Serial, name);
    return false;
  }
  FRun.CommId = static_cast<std::int16_t>(std::clamp(handle, 0, 0x7FFF));
  FHeldPath = path;
  return true;
}

bool LineDriver::ReleasePort() {
  return CloseHeld();
}

void LineDriver::SetKeyLine(bool on) noexcept {
  if (FSettings.PortNumber >= 20)
    LptPinOp(KeyPinOp, on ? 1 : 0);
  else
    SetSerialLine(!FSettings.SwapLines, on);
}

void LineDriver::SetPttLine(bool on) noexcept {
  if (FSettings.PortNumber >= 20)
    LptPinOp(PttPinOp, on ? 1 : 0);
  else
    SetSerialLine(FSettings.SwapLines, on);
}

void LineDriver::SelectLptBase(std::uint8_t m) {
  if (m == 1) FRun.LptBase = Lpt1Base;
  if (m == 2) FRun.LptBase = Lpt2Base;
}

void LineDriver::LptPinOp(std::uint8_t op, std::uint8_t value) noexcept {
  if (!PinOpHasEffect(op, value)) return;
  const std::uint8_t lpt = LptOfBase(FRun.LptBase);
  if (lpt == 0) return;
  if (FParallel && FHeldLpt == lpt) {
    ApplyPinOp(*FParallel, op, value);
    return;
  }
  // Not held: claim the port for this one access, as the lines switch either way.
  auto device = FDevices.NewParallel();
  if (!device->Open(FConfig.PortDevice("LPT" + std::to_string(lpt))).Ok()) return;
  ApplyPinOp(*device, op, value);
  device->Close();
}

void LineDriver::SetSerialLine(bool rts, bool on) noexcept {
  if (!FSerial) return;  // nothing held: no line changes
  if (rts)
    FSerial->SetRts(on);
  else
    FSerial->SetDtr(on);
}

void LineDriver::SwitchOffHeld() noexcept {
  if (FSerial) {
    SetSerialLine(!FSettings.SwapLines, false);  // key
    SetSerialLine(FSettings.SwapLines, false);   // PTT/DFCW
  }
  if (FParallel) {
    ApplyPinOp(*FParallel, KeyPinOp, 0);
    ApplyPinOp(*FParallel, PttPinOp, 0);
  }
}

bool LineDriver::CloseHeld() noexcept {
  bool closed = false;
  if (FSerial) closed = FSerial->Close();
  if (FParallel) closed = FParallel->Close();
  FSerial.reset();
  FParallel.reset();
  FHeldLpt = 0;
  FHeldPath.clear();
  return closed;
}

}  // namespace vorel::hw
