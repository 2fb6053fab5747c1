#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "hw/DeviceError.h"
#include "hw/IOutput.h"
#include "hw/lines/IDeviceFactory.h"
#include "settings/PortRef.h"
#include "settings/SideConfig.h"

namespace vorel::hw::lines {

// The key and PTT/DFCW lines of one COM or LPT port: RTS/DTR of COMn (key on
// RTS, PTT/DFCW on DTR, swapped on request) or DB0/DB1 of LPTn. The device
// behind each name comes from vorel.ini. The line state is never cached:
// every call acts on the device, so the last call wins.
class PortLines final : public IOutput {
 public:
  // setIn: where the reasons of a failure send the user to change the device.
  PortLines(settings::PortRef port, const settings::SideConfig& config, IDeviceFactory& devices,
            DeviceSetIn setIn = DeviceSetIn::SettingsFile);
  PortLines(const PortLines&) = delete;
  PortLines& operator=(const PortLines&) = delete;
  ~PortLines() override;  // key off, then PTT/DFCW off, then the device is closed

  std::string Name() const override { return FPort.Name(); }
  // Opens COMn or LPTn (n 1..16) and holds it. A serial port's DTR and RTS
  // are dropped at once after opening, HUPCL is set, and the lines are read
  // back: a device without modem lines, or whose lines stay up, is closed
  // again and refused. A device still held is switched off and closed first.
  bool Open() override;
  std::string FailureReason() const override { return FReason; }
  LineResult SetKeyLine(bool on) noexcept override;
  LineResult SetPttLine(bool on) noexcept override;
  // The lines held on read back from the held device (TIOCMGET, the data
  // register): an unplugged adapter or a line that fell fails.
  LineResult CheckHeld() noexcept override;
  LineResult Close() noexcept override;

  // Which of RTS and DTR is the key line (SwapLines).
  void TakeRunSettings(const settings::KeyerSettings& settings) noexcept override { FSwap = settings.SwapLines; }
  // Parallel-port output: op 0, 14, 16 a control bit, 1 the whole data byte,
  // 2..9 data bit op-2; value 1 sets, 0 clears, anything else does nothing.
  // Without a held device the port is claimed for this one access, without
  // waiting for another program that holds it.
  LineResult LptPinOp(std::uint8_t op, std::uint8_t value) noexcept;

  // The device path held since the last successful open; empty when none is held.
  const std::string& HeldDevice() const { return FHeldPath; }
  // The descriptor held, or the negative code of the last failed open.
  std::int16_t CommId() const { return FCommId; }

 private:
  LineResult SetSerialLine(bool rts, bool on) noexcept;
  LineResult SwitchOffHeld() noexcept;  // key, then PTT/DFCW, on the held device itself
  bool CloseHeld() noexcept;
  std::string DevicePath() const;

  settings::PortRef FPort;
  const settings::SideConfig& FConfig;
  IDeviceFactory& FDevices;
  DeviceSetIn FSetIn;
  bool FSwap = false;
  // The lines as last asked for, for CheckHeld; the device is still what is
  // switched. A watchdog may switch off from its own thread.
  std::atomic<bool> FKeyOn = false;
  std::atomic<bool> FPttOn = false;
  std::unique_ptr<ISerialDevice> FSerial;      // held COMn
  std::unique_ptr<IParallelDevice> FParallel;  // held LPTn
  std::string FHeldPath;
  std::string FReason;
  std::int16_t FCommId = 0;
};

}  // namespace vorel::hw::lines
