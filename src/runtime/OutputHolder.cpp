#include "runtime/OutputHolder.h"

#include "runtime/BoundedOpen.h"
#include "settings/ModeConfig.h"

namespace vorel::runtime {

bool OutputHolder::Open(settings::PortRef port) {
  FClosedBefore = Drop();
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
    const BoundedOpening opening = OpenWithin(other, OtherOpenBound);
    if (!opening.Opened) {
      // One output that fails makes the opening fail: nothing stays held.
      FReason = opening.FailureReason;
      // What was opened of this attempt goes again; its failure is the news.
      static_cast<void>(DropOthers());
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

hw::LineResult OutputHolder::DropOthers() {
  FPlanner.Forget();
  hw::LineResult first;
  for (auto& other : FOthers) {
    FOutputs.Remove(*other);
    hw::LineResult closed = other->Close();
    if (first.Ok() && !closed.Ok()) first = std::move(closed);
  }
  FOthers.clear();
  return first;
}

hw::LineResult OutputHolder::Drop() {
  hw::LineResult first = DropOthers();
  if (!FPort) return first;
  FOutputs.Remove(*FPort);
  hw::LineResult closed = FPort->Close();
  if (first.Ok() && !closed.Ok()) first = std::move(closed);
  return first;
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

void OutputHolder::TakeRunSettings(const settings::KeyerSettings& settings, settings::KeyFormMode mode) {
  // As the engine keys them: the digital beacon's PTT is QRSS's, whatever VOREL.SET's mode.
  const settings::KeyerSettings keyed = settings::SettingsAsKeyed(settings, mode);
  if (FPort) FPort->TakeRunSettings(keyed);
  for (auto& other : FOthers) other->TakeRunSettings(keyed);
}

}  // namespace vorel::runtime
