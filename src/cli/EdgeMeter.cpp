#include "cli/EdgeMeter.h"

#include <time.h>

#include <chrono>

#include "core/Ticks.h"
#include "engine/ServedInstant.h"

namespace vorel::cli {

namespace {

using service::UtcUs;

std::int64_t Us(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000 + t.tv_nsec / 1000; }

UtcUs UtcNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return UtcUs(std::chrono::microseconds(Us(now)));
}

// The output that only listens: it keys nothing and never fails.
class MeterOutput final : public hw::IOutput {
 public:
  explicit MeterOutput(EdgeMeter& meter) : FMeter(meter) {}
  std::string Name() const override { return "edge log"; }
  bool Open() override { return true; }
  std::string FailureReason() const override { return {}; }
  void TakeRunSettings(const settings::KeyerSettings&) noexcept override {}
  hw::LineResult SetKeyLine(bool on) noexcept override {
    FMeter.Switched(service::EdgeLine::Key, on);
    return hw::LineOk();
  }
  hw::LineResult SetPttLine(bool on) noexcept override {
    FMeter.Switched(service::EdgeLine::Ptt, on);
    return hw::LineOk();
  }
  hw::LineResult Close() noexcept override { return hw::LineOk(); }

 private:
  EdgeMeter& FMeter;
};

}  // namespace

void EdgeMeter::StepBegins(const runtime::ServedStep& step) {
  FStepping = std::this_thread::get_id();
  if (step.Deadline) {
    FServed = UtcOfTick(step.DeadlineTickMs);
    return;
  }
  // Time zones differ from UTC by whole seconds: a 100 ms mark of the local
  // time of day is one of UTC too, and the tick is due its guard after it.
  const std::int64_t realUs = UtcNow().time_since_epoch().count();
  FServed = UtcUs(std::chrono::microseconds(realUs - realUs % 100'000 + core::TickGuardMs * 1000));
}

UtcUs EdgeMeter::UtcOfTick(std::uint32_t tickMs) const {
  timespec real{};
  timespec mono{};
  ::clock_gettime(CLOCK_REALTIME, &real);
  ::clock_gettime(CLOCK_MONOTONIC, &mono);
  // The instant is on the tick counter: as far before now as the monotonic
  // clock has gone past the instant the counter reached it.
  const std::int64_t monoNs = std::int64_t{mono.tv_sec} * 1'000'000'000 + mono.tv_nsec;
  const std::int64_t realNs = std::int64_t{real.tv_sec} * 1'000'000'000 + real.tv_nsec;
  // To the nearest microsecond: the two readings lie a few tens of ns apart.
  return UtcUs(std::chrono::microseconds((realNs - (monoNs - FMonotonicNsOfTick(tickMs)) + 500) / 1000));
}

void EdgeMeter::StepEnded() {
  FStepping = std::thread::id();
  FServed.reset();
}

std::unique_ptr<hw::IOutput> EdgeMeter::Output() { return std::make_unique<MeterOutput>(*this); }

void EdgeMeter::Switched(service::EdgeLine line, bool on) noexcept {
  std::atomic<bool>& state = line == service::EdgeLine::Key ? FKey : FPtt;
  const bool was = state.exchange(on);
  // A watchdog's switch-off on its own thread, the opening's drop of the
  // lines and Cancel serve no instant: they change the state, unmeasured.
  if (was == on || std::this_thread::get_id() != FStepping.load() || !FServed) return;
  // The engine says which instant its switch stands for: a mark a late tick
  // makes up is measured from that mark, so the edge shows its whole lateness.
  const std::optional<std::uint32_t> served = engine::ServedTickMs();
  const service::Edge edge{line, on, served ? UtcOfTick(*served) : *FServed, UtcNow()};
  try {
    const std::lock_guard<std::mutex> lock(FMeasuredMutex);
    FMeasured.push_back(edge);
  } catch (...) {
    // Out of memory: the edge goes unmeasured, the keying goes on.
  }
}

void EdgeMeter::Flush() {
  std::vector<service::Edge> measured;
  {
    const std::lock_guard<std::mutex> lock(FMeasuredMutex);
    measured.swap(FMeasured);
  }
  for (const service::Edge& edge : measured) FReport.Edge(edge);
}

}  // namespace vorel::cli
