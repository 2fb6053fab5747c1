/*
 * Matches the slots a timetable's runner reports to the plan that holds them, across a reload.
 * TakePlan parks the new plan while an old slot still sends, and Find moves it in at the first
 * lookup of a different slot, so a lookup can change the plan. Name and SlotsLine word their text
 * through Find.
 */
#include "cli/RunningPlan.h"

namespace vorel::cli {

namespace {

// The slot is the plan's when the plan starts that slot at that instant.
const timetable::PlannedSlot* SlotOf(const timetable::Plan& plan, const timetable::SlotView& slot) {
  if (slot.Index >= plan.Slots.size()) return nullptr;
  const std::optional<timetable::SlotInstant> at = timetable::NextSlotStart(plan, slot.UtcMs);
  // After a reload the same index can stand for another slot, so the instant and the label must
  // match too.
  if (!at || *at != timetable::SlotInstant{slot.Index, slot.UtcMs}) return nullptr;
  const timetable::PlannedSlot& planned = plan.Slots[slot.Index];
  return timetable::SlotLabel(planned) == slot.Label ? &planned : nullptr;
}

}  // namespace

void RunningPlan::TakePlan(timetable::Plan plan, std::optional<timetable::SlotView> stillSending) {
  FOldPlans = std::move(stillSending);
  if (!FOldPlans) {
    FPlan = std::move(plan);
    FWaiting.reset();
    return;
  }
  FWaiting = std::move(plan);
}

const timetable::PlannedSlot* RunningPlan::Find(const timetable::SlotView& slot) {
  if (FWaiting && slot != FOldPlans) {
    // One way: from here even the old slot is looked up in the new plan.
    FPlan = std::move(*FWaiting);
    FWaiting.reset();
  }
  return SlotOf(FPlan, slot);
}

std::string RunningPlan::Name(const timetable::SlotView& slot) {
  const timetable::PlannedSlot* planned = Find(slot);
  if (planned == nullptr) return slot.Label;
  return slot.Label + " (" + timetable::CycleTimeText(planned->Source.StartSeconds) + ")";
}

std::string SlotsLine(RunningPlan& plan, const std::optional<timetable::SlotView>& current,
                      const std::optional<timetable::SlotView>& next) {
  std::string line = current ? "slot " + plan.Name(*current) : std::string();
  if (next) line += (line.empty() ? "" : ", ") + timetable::NextSlotText(*next);
  return line;
}

}  // namespace vorel::cli
