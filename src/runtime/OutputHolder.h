#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "hw/IOutput.h"
#include "hw/OutputSet.h"
#include "runtime/IRuntimeFactory.h"
#include "runtime/LookAheadPlanner.h"
#include "settings/KeyerSettings.h"
#include "settings/PortRef.h"
#include "settings/SideConfig.h"

namespace vorel::runtime {

// The outputs a runtime holds, the port and those vorel.ini configures
// beside it (CAT PTT, the sound card): made by the factory, opened, put in
// the composite and the planner, given the run's settings, let go. Keying
// thread only.
class OutputHolder {
 public:
  OutputHolder(IRuntimeFactory& factory, const settings::SideConfig& config, hw::OutputSet& outputs,
               LookAheadPlanner& planner)
      : FFactory(factory), FConfig(config), FOutputs(outputs), FPlanner(planner) {}

  // What was held let go (the first close that failed in ClosedBefore),
  // then port and every other output opened; false with FailureReason of
  // the first that failed, nothing held then. The lines are as the openings
  // left them: the caller drops them.
  bool Open(settings::PortRef port);
  // Everything closed and out of the composite; the first close that failed
  // (a rig whose PTT-off went unanswered), ok when all went well.
  hw::LineResult Drop();
  const hw::LineResult& ClosedBefore() const { return FClosedBefore; }
  // The port and the others closed (the port stays in the composite: a
  // parallel port's lines switch even when it is not held); false when a
  // close failed or no port was held.
  bool Release();
  // Every held output takes the settings a run goes out with, as the window's mode keys them.
  void TakeRunSettings(const settings::KeyerSettings& settings, settings::KeyFormMode mode);

  bool HoldsPort() const { return FPort != nullptr; }
  settings::PortRef Port() const { return FPortRef; }
  // The port's name ("COM1"), "the port" before there is one.
  std::string PortName() const { return FPort ? FPort->Name() : std::string("the port"); }
  const std::string& FailureReason() const { return FReason; }
  // The sound card and a rig open on a thread of their own and get this
  // long: a sound server's cold start passes, one that hangs does not hold
  // the keying (the port's own calls have bounds that work on this thread).
  static constexpr std::chrono::milliseconds OtherOpenBound{3000};

 private:
  hw::LineResult DropOthers();

  IRuntimeFactory& FFactory;
  const settings::SideConfig& FConfig;
  hw::OutputSet& FOutputs;
  LookAheadPlanner& FPlanner;
  std::unique_ptr<hw::IOutput> FPort;
  std::vector<std::unique_ptr<hw::IOutput>> FOthers;
  settings::PortRef FPortRef;
  std::string FReason;
  hw::LineResult FClosedBefore;
};

}  // namespace vorel::runtime
