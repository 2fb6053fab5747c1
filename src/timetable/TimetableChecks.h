#pragma once

#include <string>
#include <vector>

#include "timetable/Timetable.h"
#include "timetable/TimetablePlan.h"

namespace vorel::timetable {

// What is checked before anything of a timetable is keyed, each sentence
// naming its slot (or the file for the whole cycle).
struct TimetableCheck {
  // With any of these nothing is keyed: what cannot be read, a slot past the
  // cycle's end, two slots at one instant, a slot that does not end the
  // runner's lead before the next begins, a digital slot off its period's
  // boundary, a Morse slot whose text or identification has nothing to send,
  // a start the engine refuses.
  std::vector<std::string> Refusals{};
  // What a grabber's picture will show wrong (settings/PlannerWarnings.h).
  std::vector<std::string> Warnings{};
};

TimetableCheck CheckTimetable(const Timetable& table, const Plan& plan);

}  // namespace vorel::timetable
