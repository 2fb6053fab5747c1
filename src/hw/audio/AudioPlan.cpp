#include "hw/audio/AudioPlan.h"

#include <algorithm>

namespace vorel::hw::audio {

PlannedLines AudioPlan::LinesAt(std::int64_t instantNs) const {
  PlannedLines lines = FBase;
  for (const PlannedLines& p : FPlanned) {
    if (p.InstantNs > instantNs) break;
    lines = p;
  }
  return lines;
}

void AudioPlan::Forget(std::int64_t beforeNs) {
  while (FPlanned.size() > 1 && FPlanned[1].InstantNs <= beforeNs) {
    FBase = FPlanned.front();
    FPlanned.pop_front();
  }
}

void AudioPlan::Plan(std::int64_t fromNs, std::int64_t untilNs, std::span<const PlannedLines> changes) {
  // What a late tick has not confirmed yet is still to be asked about.
  Forget(std::min(fromNs - ToleranceNs, FConfirmedNs));
  if (FUntilNs < fromNs) {
    // Nothing planned reaches now: the plan starts from the lines as they are.
    FPlanned.clear();
    FBase = {fromNs, FLiveKey, FLivePtt};
    FUntilNs = fromNs;
    FConfirmedNs = fromNs;
  }
  for (const PlannedLines& c : changes) {
    if (c.InstantNs <= FUntilNs || c.InstantNs > untilNs) continue;
    if (!FSend(c.InstantNs, c.Key, c.Ptt)) continue;
    FPlanned.push_back(c);
  }
  FUntilNs = std::max(FUntilNs, untilNs);
}

bool AudioPlan::Live(std::int64_t nowNs, bool key, bool ptt) {
  const bool changed = key != FLiveKey || ptt != FLivePtt;
  FLiveKey = key;
  FLivePtt = ptt;
  if (FUntilNs >= nowNs) {
    const PlannedLines planned = LinesAt(nowNs + ToleranceNs);
    if (planned.Key == key && planned.Ptt == ptt) {
      FConfirmedNs = std::max(FConfirmedNs, planned.InstantNs);
      return true;
    }
    // A late tick (a loaded machine) brings the next planned switching after
    // its instant, even after the one planned behind it: the card has it already.
    const auto next = std::find_if(FPlanned.begin(), FPlanned.end(),
                                   [this](const PlannedLines& p) { return p.InstantNs > FConfirmedNs; });
    if (changed && next != FPlanned.end() && next->InstantNs <= nowNs + ToleranceNs && next->Key == key &&
        next->Ptt == ptt) {
      FConfirmedNs = next->InstantNs;
      return true;
    }
  } else if (!changed) {
    return true;  // no plan, and nothing to change
  }
  return DepartNow(nowNs);
}

bool AudioPlan::SwitchOff(std::int64_t nowNs) {
  FLiveKey = FLivePtt = false;
  return DepartNow(nowNs);
}

bool AudioPlan::DepartNow(std::int64_t nowNs) {
  if (FUntilNs > 0) ++FDepartures;
  FDrop();
  FPlanned.clear();
  FBase = {nowNs, FLiveKey, FLivePtt};
  FUntilNs = 0;
  FConfirmedNs = nowNs;
  return FSend(nowNs, FLiveKey, FLivePtt);
}

}  // namespace vorel::hw::audio
