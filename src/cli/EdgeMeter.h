#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "hw/IOutput.h"
#include "runtime/IRuntimeEvents.h"
#include "service/EdgeLog.h"
#include "service/RunReport.h"

namespace vorel::cli {

// Measures every line change of a run against the instant it was meant for,
// reading the clock right after the switch: the instant the engine's step
// stands for (a tick's 100 ms mark + guard, also of a mark a late tick makes
// up; an identification's deadline), else the one the runtime was serving. Its Output() goes
// last into the runtime's composite, so it sees a switch once every real
// output has made it. The steps and the switches come on the keying thread;
// the report hears of the edges on the thread that calls Flush.
class EdgeMeter final : public runtime::IStepMeter {
 public:
  // monotonicNsOfTick: the CLOCK_MONOTONIC instant at which the clock's tick
  // counter reaches a value (the deadlines of fast identifications are on it).
  EdgeMeter(service::RunReport& report, std::function<std::int64_t(std::uint32_t)> monotonicNsOfTick)
      : FReport(report), FMonotonicNsOfTick(std::move(monotonicNsOfTick)) {}

  // The runtime's step: what the changes until StepEnded were meant for.
  void StepBegins(const runtime::ServedStep& step) override;
  void StepEnded() override;

  // One more output for the composite; any number may live at once (the
  // runtime makes new ones at every opening), all report here.
  std::unique_ptr<hw::IOutput> Output();

  bool KeyOn() const { return FKey.load(); }
  bool PttOn() const { return FPtt.load(); }

  // The line as switched now; measured when it changed inside a step.
  void Switched(service::EdgeLine line, bool on) noexcept;
  // The edges measured so far, into the report.
  void Flush();

 private:
  // The UTC instant at which the clock's tick counter reached tickMs.
  service::UtcUs UtcOfTick(std::uint32_t tickMs) const;

  service::RunReport& FReport;
  std::function<std::int64_t(std::uint32_t)> FMonotonicNsOfTick;
  std::optional<service::UtcUs> FServed;       // the stepping thread's only
  std::atomic<std::thread::id> FStepping{};   // the thread inside a step, if any
  std::atomic<bool> FKey{false};
  std::atomic<bool> FPtt{false};
  std::mutex FMeasuredMutex;
  std::vector<service::Edge> FMeasured;
};

}  // namespace vorel::cli
