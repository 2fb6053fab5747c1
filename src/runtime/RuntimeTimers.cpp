/*
 * Gives the keying side and the showing side their timers and starts, stops and queries them. The
 * keying timers come from the executor and the caption timer from the factory, so each fires on
 * the thread that uses it. The deadline and the carrier limit are noted beside their one-shots,
 * and NextDueInMs works out from those ticks how long the keying thread may stay quiet.
 */
#include "runtime/RuntimeTimers.h"

#include <algorithm>
#include <utility>

namespace vorel::runtime {

RuntimeTimers::RuntimeTimers(IRuntimeFactory& factory, IKeyingExecutor& executor, Handlers handlers)
    : FKeyTicks(executor.NewTimer()),
      FCaptionTicks(factory.NewTimer()),
      FWake(executor.NewTimer()),
      FReopen(executor.NewTimer()),
      FCarrierLimit(executor.NewTimer()) {
  FKeyTicks->SetHandler(std::move(handlers.Tick));
  FCaptionTicks->SetHandler(std::move(handlers.CaptionTick));
  FWake->SetHandler(std::move(handlers.Deadline));
  FReopen->SetHandler(std::move(handlers.Reopen));
  FCarrierLimit->SetHandler(std::move(handlers.CarrierLimit));
}

void RuntimeTimers::Ticks(bool on) {
  // Ticks already running are left alone: a repeated call does not start them afresh.
  if (!on) FKeyTicks->Stop();
  else if (!FKeyTicks->Active()) FKeyTicks->StartTicks();
}

void RuntimeTimers::WakeAt(std::uint32_t tickMs) {
  FDeadlineTickMs = tickMs;
  FWake->StartOnce(tickMs);
}

std::optional<std::uint32_t> RuntimeTimers::Deadline() const {
  if (!FWake->Active()) return std::nullopt;
  return FDeadlineTickMs;
}

void RuntimeTimers::LimitCarrierAt(std::uint32_t tickMs) {
  FCarrierLimitTickMs = tickMs;
  FCarrierLimit->StartOnce(tickMs);
}

void RuntimeTimers::StopKeying() {
  FKeyTicks->Stop();
  FWake->Stop();
  FReopen->Stop();
  FCarrierLimit->Stop();
}

std::optional<std::int64_t> RuntimeTimers::NextDueInMs(std::uint32_t nowTickMs) const {
  std::optional<std::int64_t> due;
  // Keeps the shortest wait, with an overdue one as 0: 100 from the ticks and -20 from the
  // deadline give 0.
  const auto within = [&due](std::int64_t ms) { due = std::min(due.value_or(ms), std::max<std::int64_t>(ms, 0)); };
  if (FKeyTicks->Active()) within(100);
  // The tick counter wraps: the difference, as a signed count, is the wait.
  if (FWake->Active()) within(static_cast<std::int32_t>(FDeadlineTickMs - nowTickMs));
  // With the limit at 5 and now at 4294967290 the wait is 11 ms, across the wrap.
  if (FCarrierLimit->Active()) within(static_cast<std::int32_t>(FCarrierLimitTickMs - nowTickMs));
  return due;
}

void RuntimeTimers::CaptionClock(bool on) {
  if (on) FCaptionTicks->StartTicks();
  else FCaptionTicks->Stop();
}

}  // namespace vorel::runtime
