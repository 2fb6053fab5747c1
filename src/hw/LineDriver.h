#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hw/IDeviceFactory.h"
#include "hw/IPort.h"
#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"

namespace vorel::hw {

// The key and PTT/DFCW lines on the port PortNumber selects: RTS/DTR of COMn
// (swapped by SwapLines) or DB0/DB1 of the parallel port at LptBase. The
// device behind each name comes from vorel.ini. The line state is never cached:
// every call acts on the device, so the last call wins.
class LineDriver final : public IPort {
 public:
  // Uses the Linux devices.
  LineDriver(const settings::KeyerSettings& settings, settings::RunState& run,
             const settings::SideConfig& config);
  // Uses the given devices (tests).
  LineDriver(const settings::KeyerSettings& settings, settings::RunState& run,
             const settings::SideConfig& config, IDeviceFactory& devices);
  LineDriver(const LineDriver&) = delete;
  LineDriver& operator=(const LineDriver&) = delete;
  // Key off, then PTT/DFCW off, then the device is closed.
  ~LineDriver() override;

  // Opens COMn or LPTn (n 1..16) and sets CommId (the descriptor, or a negative
  // code). A serial port's DTR and RTS are dropped at once after opening. A
  // device still held from an earlier open is switched off and closed first.
  bool OpenPort(bool parallel, std::uint8_t n) override;
  // Closes the held device; false when none is held or the close failed. CommId stays.
  bool ReleasePort() override;
  void SetKeyLine(bool on) noexcept override;
  void SetPttLine(bool on) noexcept override;
  void SelectLptBase(std::uint8_t m) override;
  // Parallel-port output at LptBase: op 0, 14, 16 a control bit, 1 the whole data
  // byte, 2..9 data bit op-2; value 1 sets, 0 clears, anything else does nothing.
  // Without a held device the port is claimed for this one access.
  void LptPinOp(std::uint8_t op, std::uint8_t value) noexcept;
  std::string FailureReason() const override { return FReason; }

  // The device path held since the last successful open; empty when none is held.
  const std::string& HeldDevice() const { return FHeldPath; }

 private:
  void SetSerialLine(bool rts, bool on) noexcept;
  void SwitchOffHeld() noexcept;  // key, then PTT/DFCW, on the held device itself
  bool CloseHeld() noexcept;

  const settings::KeyerSettings& FSettings;
  settings::RunState& FRun;
  const settings::SideConfig& FConfig;
  std::unique_ptr<IDeviceFactory> FOwnDevices;  // set when the Linux devices are used
  IDeviceFactory& FDevices;
  std::unique_ptr<ISerialDevice> FSerial;      // held COMn
  std::unique_ptr<IParallelDevice> FParallel;  // held LPTn
  std::uint8_t FHeldLpt = 0;
  std::string FHeldPath;
  std::string FReason;
};

}  // namespace vorel::hw
