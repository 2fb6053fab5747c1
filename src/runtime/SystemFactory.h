#pragma once

#include "hw/KernelClockHealth.h"
#include "hw/SystemClock.h"
#include "hw/lines/LinuxDevices.h"
#include "runtime/IRuntimeFactory.h"

namespace vorel::runtime {

// The composition root of the transmitter: this machine's clock, its serial
// and parallel devices, its sound card, its tone output and Qt timers. The only place that
// names the concrete devices.
class SystemFactory final : public IRuntimeFactory {
 public:
  hw::IClock& Clock() override { return FClock; }
  hw::ISleeper& Sleeper() override { return FClock; }
  hw::IClockHealth& ClockHealth() override { return FClockHealth; }
  // Times of day in UTC or in the local zone, as [clock] time= (or --clock) says.
  void UseUtc(bool utc) { FClock.SetUtc(utc); }
  std::unique_ptr<hw::IOutput> NewPort(const settings::PortRef& port, const settings::SideConfig& config) override;
  std::vector<std::unique_ptr<hw::IOutput>> NewOutputs(const settings::SideConfig& config) override;
  ToneSource NewTone(const settings::SideConfig& config) override;
  std::unique_ptr<IRuntimeTimer> NewTimer() override;

 private:
  hw::SystemClock FClock;
  hw::KernelClockHealth FClockHealth;
  hw::lines::LinuxDevices FDevices;
};

}  // namespace vorel::runtime
