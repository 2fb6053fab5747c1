#pragma once

#include "cli/EdgeMeter.h"
#include "runtime/ForwardingFactory.h"

namespace vorel::cli {

// The machine's factory with an edge meter listening behind every opening's outputs.
class MeasuredFactory final : public runtime::ForwardingFactory {
 public:
  MeasuredFactory(runtime::IRuntimeFactory& machine, EdgeMeter& meter) : ForwardingFactory(machine), FMeter(meter) {}
  // Last, so that it hears a switch after every real output made it.
  std::vector<std::unique_ptr<hw::IOutput>> NewOutputs(const settings::SideConfig& config) override {
    std::vector<std::unique_ptr<hw::IOutput>> outputs = ForwardingFactory::NewOutputs(config);
    outputs.push_back(FMeter.Output());
    return outputs;
  }

 private:
  EdgeMeter& FMeter;
};

}  // namespace vorel::cli
