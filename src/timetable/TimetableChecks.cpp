/*
 * Turns a timetable and its plan into refusals and warnings. The problems already found in both
 * are copied first; then each planned slot is checked for its place in the cycle and for what it
 * sends, by the Morse or the digital checks depending on whether its settings hold a digital part.
 * Those checks gather bare reasons, and the main loop puts the slot's name before them. With a
 * cycle of 0 minutes the work stops after the copying.
 */
#include "timetable/TimetableChecks.h"

#include <algorithm>

#include "core/Latin1Text.h"
#include "core/Morse.h"
#include "core/TextConv.h"
#include "digital/DigitalMode.h"
#include "engine/StartChecks.h"
#include "settings/PlannerWarnings.h"
#include "timetable/TimetableRunner.h"

namespace vorel::timetable {

namespace {

std::string Minutes(std::int64_t seconds) {
  // The seconds appear only when there are some: 90 gives "1 min. 30 s", 120 gives "2 min."
  return std::to_string(seconds / 60) + " min." +
         (seconds % 60 != 0 ? " " + std::to_string(seconds % 60) + " s" : "");
}

// Whole seconds of an end, rounded up: what stands before it is not yet free.
std::int64_t CeilSeconds(std::int64_t ms) {
  // Holds for ms of 0 or more: 600001 gives 601, while 600000 stays 600.
  return (ms + 999) / 1000;
}

bool Sendable(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && !core::MorsePattern(c).empty()) return true;
  }
  return false;
}

// What a text of the slot has to send, or why it has nothing.
std::string TextProblem(std::string_view what, std::string_view text) {
  // A text of no characters and one of spaces alone both end here, so the message below is left
  // for texts that have characters but none with a Morse pattern.
  if (text.find_first_not_of(' ') == std::string_view::npos) return std::string(what) + " is empty";
  if (!Sendable(text))
    return std::string(what) + " \"" + core::Latin1ToUtf8(text) + "\" has no character Morse can send";
  return {};
}

void CheckMorse(const PlannedSlot& slot, std::vector<std::string>& problems) {
  const settings::KeyerSettings& s = slot.Settings;
  const std::string n = std::to_string(int{s.SelectedText});
  // The range is tested before SelectedTextRef is called, so a text is looked up only for a number
  // from 1 to 10.
  if (s.SelectedText < 1 || s.SelectedText > 10)
    problems.push_back("text " + n + " names no text (1 to 10)");
  else if (std::string why = TextProblem("text " + n, s.SelectedTextRef().View()); !why.empty())
    problems.push_back(std::move(why));
  if (s.StartId.Enabled)
    if (std::string why = TextProblem("the start identification (text 11)", s.StartId.Text.View());
        !why.empty())
      problems.push_back(std::move(why));
  if (s.StopId.Enabled)
    if (std::string why = TextProblem("the stop identification (text 12)", s.StopId.Text.View());
        !why.empty())
      problems.push_back(std::move(why));
  // Added to the reasons above, not put in their place, so one slot can report several.
  if (const auto refusal = engine::StartRefusal(s, false)) problems.emplace_back(*refusal);
}

// Needs Settings.Digital to be set, which the caller tests. With a period of 300 s, a cycle of
// 3600 s passes and so does a start at 600 s, but one at 630 s is refused, 30 s being left over.
// The start is looked at only when the cycle fits.
void CheckDigital(const PlannedSlot& slot, std::int32_t cycleSeconds, std::vector<std::string>& problems) {
  const digital::DigitalMode mode = slot.Settings.Digital->Mode;
  const std::int32_t period = digital::PeriodSeconds(mode);
  const std::string name = digital::ModeName(mode);
  // Every cycle starts on a boundary only when the cycle is whole periods.
  if (cycleSeconds % period != 0)
    problems.push_back("a cycle of " + Minutes(cycleSeconds) + " is not a whole number of " + name +
                       " periods (" + Minutes(period) + "), so the slot would leave their boundaries");
  else if (slot.Source.StartSeconds % period != 0)
    problems.push_back(name + " starts on the boundary of its period, every " + Minutes(period) +
                       " from 00:00 UTC: " + CycleTimeText(slot.Source.StartSeconds) + " is not one");
}

}  // namespace

TimetableCheck CheckTimetable(const Timetable& table, const Plan& plan) {
  TimetableCheck check;
  check.Refusals = table.Problems;
  check.Refusals.insert(check.Refusals.end(), plan.Problems.begin(), plan.Problems.end());
  // Returning here also keeps the modulo by CycleMinutes below from dividing by zero.
  if (table.CycleMinutes == 0) return check;  // nothing to place the slots in
  const std::int32_t cycleSeconds = table.CycleSeconds();
  // The grabbers' frames matter to the Morse slots only.
  const bool morse =
      std::ranges::any_of(plan.Slots, [](const PlannedSlot& slot) { return !slot.Settings.Digital; });
  if (morse && table.CycleMinutes % settings::DefaultFrameMinutes != 0 &&
      settings::DefaultFrameMinutes % table.CycleMinutes != 0) {
    check.Warnings.push_back(table.Source + " [timetable] cycle=" + std::to_string(table.CycleMinutes) +
                             ": the cycles do not stack: " + Minutes(cycleSeconds) +
                             " is not a whole number of " + std::to_string(settings::DefaultFrameMinutes) +
                             "-minute frames");
  }
  for (std::size_t i = 0; i < plan.Slots.size(); ++i) {
    const PlannedSlot& slot = plan.Slots[i];
    const std::string name = SlotName(table, slot.Source);
    std::vector<std::string> problems;
    // The chain reports at most one fault of placing for a slot; the checks of its content further
    // down run either way. Only the next entry is compared for an equal start.
    if (slot.Source.StartSeconds >= cycleSeconds) {
      problems.push_back("starts at " + CycleTimeText(slot.Source.StartSeconds) + ", past the end of the " +
                         std::to_string(table.CycleMinutes) + "-minute cycle");
    } else if (i + 1 < plan.Slots.size() && plan.Slots[i + 1].StartMs == slot.StartMs) {
      problems.push_back("starts at the same instant as " + SlotName(table, plan.Slots[i + 1].Source));
    } else if (slot.IdleMs < TimetableRunner::LeadMs) {
      // The last slot is followed by the first one of the next cycle. In a plan of one slot that
      // is the slot itself, which the comparison of addresses finds.
      const PlannedSlot& next = i + 1 < plan.Slots.size() ? plan.Slots[i + 1] : plan.Slots.front();
      const std::string nextName =
          &next == &slot ? "its own start in the next cycle" : SlotName(table, next.Source);
      // Length and end are rounded up separately: from 600000 to 710500 the length counts as 111 s
      // and the end reads 11:51.
      const std::string takes =
          "takes " + core::FormatDuration(static_cast<std::int32_t>(CeilSeconds(slot.EndMs - slot.StartMs))) +
          " (until " + CycleTimeText(static_cast<std::int32_t>(CeilSeconds(slot.EndMs))) + "): ";
      // The runner sets the transmitter up for a slot this long before its start.
      problems.push_back(slot.IdleMs < 0 ? takes + "it does not end before " + nextName
                                         : takes + "it ends " + TenthsText(slot.IdleMs) + " before " + nextName +
                                               ", which needs the transmitter free " +
                                               TenthsText(TimetableRunner::LeadMs) + " before its start");
    }
    if (slot.Settings.Digital) {
      CheckDigital(slot, cycleSeconds, problems);
    } else {
      CheckMorse(slot, problems);
      for (const std::string& warning :
           settings::PlannerWarnings(slot.Settings, settings::DefaultFrameMinutes, slot.Source.StartSeconds))
        check.Warnings.push_back(name + ": " + warning);
    }
    for (const std::string& problem : problems) check.Refusals.push_back(name + ": " + problem);
  }
  return check;
}

}  // namespace vorel::timetable
