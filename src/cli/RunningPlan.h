#pragma once

#include <optional>
#include <string>

#include "timetable/TimetablePlan.h"
#include "timetable/TimetableRunner.h"

namespace vorel::cli {

// The plan a timetable's run sends, as its status and logs name the slots.
// A reload's plan names every slot from the next one on: the slot sending
// when it came is still the old plan's.
class RunningPlan {
 public:
  explicit RunningPlan(timetable::Plan plan) : FPlan(std::move(plan)) {}

  // The plan read again, for every slot but the one still sending.
  void TakePlan(timetable::Plan plan, std::optional<timetable::SlotView> stillSending);
  // The planned slot a runner's view names, from the plan that holds it;
  // nothing when neither plan has a slot at that index and instant.
  const timetable::PlannedSlot* Find(const timetable::SlotView& slot);
  // "QRSS3 (00:00)": the label and the slot's start into its cycle.
  std::string Name(const timetable::SlotView& slot);

 private:
  timetable::Plan FPlan;
  std::optional<timetable::Plan> FWaiting;
  std::optional<timetable::SlotView> FOldPlans;  // the slot sending as the new plan came
};

// The status line's words on the slots: "slot QRSS3 (00:00), next: FST4W-300
// at 14:10:00 UTC" while one is set up or sending, "next: ..." between them.
std::string SlotsLine(RunningPlan& plan, const std::optional<timetable::SlotView>& current,
                      const std::optional<timetable::SlotView>& next);

}  // namespace vorel::cli
