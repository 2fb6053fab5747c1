#include "runtime/LookAheadPlanner.h"

#include "engine/LookAhead.h"

namespace vorel::runtime {

void LookAheadPlanner::Track(hw::IOutput& output) {
  if (auto* planned = dynamic_cast<hw::IPlannedOutput*>(&output)) FPlanned.push_back(planned);
}

void LookAheadPlanner::Plan(const Keying& keying) {
  if (FPlanned.empty()) return;
  // The copy counts from the present millisecond of the time of day, whose
  // boundaries the tick counter shares: its start on CLOCK_MONOTONIC puts the
  // copy's ticks on their instants. A clock of a test's has no such instant.
  const std::int64_t nowNs = hw::MonotonicNowNs();
  const std::int32_t nowMs = keying.Clock.NowMs();
  const std::uint32_t tickMs = keying.Clock.TickMs();
  const std::int64_t originNs = FMonotonicNsOfTick ? FMonotonicNsOfTick(tickMs) : nowNs;
  for (hw::IPlannedOutput* planned : FPlanned) {
    const std::int64_t forMs = planned->LeadNs() / 1'000'000 + MarginMs;
    const hw::PlannedLines lines = planned->LinesNow();
    const std::vector<engine::LinesAhead> ahead =
        engine::LookAhead({keying.Engine, keying.State, keying.Run, nowMs, tickMs, keying.Ticking,
                           keying.DeadlineTickMs, {0, lines.Key, lines.Ptt}, keying.Clock.UtcNowMs()},
                          forMs);
    std::vector<hw::PlannedLines> changes;
    changes.reserve(ahead.size());
    for (const engine::LinesAhead& a : ahead) changes.push_back({originNs + a.AtMs * 1'000'000, a.Key, a.Ptt});
    planned->Plan(nowNs, originNs + forMs * 1'000'000, changes);
  }
}

}  // namespace vorel::runtime
