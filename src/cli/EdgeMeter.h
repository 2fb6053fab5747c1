#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "hw/IOutput.h"
#include "runtime/IRuntimeEvents.h"
#include "service/EdgeLog.h"
#include "service/RunReport.h"

namespace vorel::cli {

// Measures every line change of a run against the instant the runtime was
// serving when it was made (a tick's 100 ms mark, an identification's
// deadline), reading the clock right after the switch. Its Output() goes
// last into the runtime's composite, so it sees a switch once every real
// output has made it.
class EdgeMeter {
 public:
  explicit EdgeMeter(service::RunReport& report) : FReport(report) {}

  // The runtime's step: what the changes until StepEnded were meant for.
  void StepBegins(const runtime::ServedStep& step);
  void StepEnded() { FServed.reset(); }

  // One more output for the composite; any number may live at once (the
  // runtime makes new ones at every opening), all report here.
  std::unique_ptr<hw::IOutput> Output();

  bool KeyOn() const { return FKey.load(); }
  bool PttOn() const { return FPtt.load(); }

  // The line as switched now; measured when it changed inside a step.
  void Switched(service::EdgeLine line, bool on) noexcept;

 private:
  service::RunReport& FReport;
  std::optional<service::UtcUs> FServed;
  std::atomic<bool> FKey{false};
  std::atomic<bool> FPtt{false};
  std::thread::id FOwner = std::this_thread::get_id();
};

}  // namespace vorel::cli
