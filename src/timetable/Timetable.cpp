/*
 * Small helpers that word times and slot names for messages and test a cycle's length.
 */
#include "timetable/Timetable.h"

#include <algorithm>

namespace vorel::timetable {

std::string CycleTimeText(std::int32_t seconds) {
  const std::int32_t minutes = seconds / 60;
  const std::int32_t rest = seconds % 60;
  return (minutes < 10 ? "0" : "") + std::to_string(minutes) + (rest < 10 ? ":0" : ":") +
         std::to_string(rest);
}

std::string TenthsText(std::int64_t ms) {
  // Cuts rather than rounds, and a negative span counts as 0: 1999 gives "1.9 s".
  const std::int64_t tenths = std::max<std::int64_t>(ms, 0) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " s";
}

std::string SlotName(const Timetable& table, const Slot& slot) {
  std::string name = table.Source;
  if (slot.FileLine != 0) name += " line " + std::to_string(slot.FileLine);
  return name + " slot=" + slot.Text;
}

bool CycleAllowed(std::int32_t minutes) {
  // The test for above 0 comes first and keeps the modulo from dividing by zero.
  return minutes > 0 && minutes <= DayMinutes && DayMinutes % minutes == 0;
}

}  // namespace vorel::timetable
