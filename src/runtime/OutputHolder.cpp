#include "runtime/OutputHolder.h"

namespace vorel::runtime {

bool OutputHolder::Open(settings::PortRef port) {
  Drop();
  FPortRef = port;
  FPort = FFactory.NewPort(port, FConfig);
  // A parallel port's lines switch even when it is not held, so the port
  // takes the switches whether or not it opens.
  FOutputs.Add(*FPort);
  if (!FPort->Open()) {
    FReason = FPort->FailureReason();
    return false;
  }
  for (auto& other : FFactory.NewOutputs(FConfig)) {
    if (!other->Open()) {
      // One output that fails makes the opening fail: nothing stays held.
      FReason = other->FailureReason();
      DropOthers();
      static_cast<void>(FPort->Close());
      return false;
    }
    FOutputs.Add(*other);
    FPlanner.Track(*other);
    FOthers.push_back(std::move(other));
  }
  FReason.clear();
  return true;
}

void OutputHolder::DropOthers() {
  FPlanner.Forget();
  for (auto& other : FOthers) {
    FOutputs.Remove(*other);
    static_cast<void>(other->Close());
  }
  FOthers.clear();
}

void OutputHolder::Drop() {
  DropOthers();
  if (!FPort) return;
  FOutputs.Remove(*FPort);
  static_cast<void>(FPort->Close());
}

bool OutputHolder::Release() {
  if (!FPort) return false;
  bool closed = FPort->Close().Ok();
  FPlanner.Forget();
  for (auto& other : FOthers) {
    FOutputs.Remove(*other);
    closed = other->Close().Ok() && closed;
  }
  FOthers.clear();
  return closed;
}

void OutputHolder::TakeRunSettings(const settings::KeyerSettings& settings) {
  if (FPort) FPort->TakeRunSettings(settings);
  for (auto& other : FOthers) other->TakeRunSettings(settings);
}

}  // namespace vorel::runtime
