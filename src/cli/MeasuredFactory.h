#pragma once

#include "cli/EdgeMeter.h"
#include "runtime/IRuntimeFactory.h"

namespace vorel::cli {

// The machine's factory with an edge meter listening behind every opening's outputs.
class MeasuredFactory final : public runtime::IRuntimeFactory {
 public:
  MeasuredFactory(runtime::IRuntimeFactory& machine, EdgeMeter& meter) : FMachine(machine), FMeter(meter) {}
  hw::IClock& Clock() override { return FMachine.Clock(); }
  hw::ISleeper& Sleeper() override { return FMachine.Sleeper(); }
  hw::IClockHealth& ClockHealth() override { return FMachine.ClockHealth(); }
  std::unique_ptr<hw::IOutput> NewPort(const settings::PortRef& port, const settings::SideConfig& config) override {
    return FMachine.NewPort(port, config);
  }
  // Last, so that it hears a switch after every real output made it.
  std::vector<std::unique_ptr<hw::IOutput>> NewOutputs(const settings::SideConfig& config) override {
    std::vector<std::unique_ptr<hw::IOutput>> outputs = FMachine.NewOutputs(config);
    outputs.push_back(FMeter.Output());
    return outputs;
  }
  runtime::ToneSource NewTone(const settings::SideConfig& config) override { return FMachine.NewTone(config); }
  std::unique_ptr<runtime::IRuntimeTimer> NewTimer() override { return FMachine.NewTimer(); }

 private:
  runtime::IRuntimeFactory& FMachine;
  EdgeMeter& FMeter;
};

}  // namespace vorel::cli
