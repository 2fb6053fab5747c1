#pragma once

#include "hw/DeviceError.h"
#include "hw/KernelClockHealth.h"
#include "hw/SystemClock.h"
#include "hw/lines/LinuxDevices.h"
#include "runtime/IRuntimeFactory.h"

namespace vorel::runtime {

// The composition root of the transmitter: this machine's clock, its serial
// and parallel devices, its sound card, its tone output, its keying thread and timers. The only place that
// names the concrete devices.
class SystemFactory final : public IRuntimeFactory {
 public:
  hw::IClock& Clock() override { return FClock; }
  hw::ISleeper& Sleeper() override { return FClock; }
  hw::IClockHealth& ClockHealth() override { return FClockHealth; }
  // Times of day in UTC or in the local zone, as [clock] time= (or --clock) says.
  void UseUtc(bool utc) { FClock.SetUtc(utc); }
  // Where a port's failure sends the user to change its device (the windows: the port dialog).
  void DevicesSetIn(hw::DeviceSetIn setIn) { FDevicesSetIn = setIn; }
  std::unique_ptr<hw::IOutput> NewPort(const settings::PortRef& port, const settings::SideConfig& config) override;
  std::vector<std::unique_ptr<hw::IOutput>> NewOutputs(const settings::SideConfig& config) override;
  ToneSource NewTone(const settings::SideConfig& config) override;
  std::unique_ptr<IRuntimeTimer> NewTimer() override;
  // A keying thread of its own, on timerfds of this clock.
  std::unique_ptr<IKeyingExecutor> NewExecutor() override;
  // The CLOCK_MONOTONIC instant at which the clock's tick counter reaches tickMs.
  std::int64_t MonotonicNsOfTick(std::uint32_t tickMs) const { return FClock.MonotonicNsOfTick(tickMs); }
  std::function<std::int64_t(std::uint32_t)> MonotonicNsOfTick() override {
    return [this](std::uint32_t tickMs) { return MonotonicNsOfTick(tickMs); };
  }

 private:
  hw::SystemClock FClock;
  hw::KernelClockHealth FClockHealth;
  hw::lines::LinuxDevices FDevices;
  hw::DeviceSetIn FDevicesSetIn = hw::DeviceSetIn::SettingsFile;
};

}  // namespace vorel::runtime
