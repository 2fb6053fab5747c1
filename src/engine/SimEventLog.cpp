/*
 * Stamps an event with the simulated clock's elapsed time and time of day as it is added; Format
 * prints the latter.
 */
#include "engine/SimEventLog.h"

#include "engine/TimeOps.h"

namespace vorel::engine {

void SimEventLog::Add(std::string text) {
  FEvents.push_back({FClock.ElapsedMs(), FClock.TimeOfDayMs(), std::move(text)});
}

std::string SimEventLog::Format(const SimEvent& event) { return FormatClockMs(event.TimeOfDayMs) + " " + event.Text; }

}  // namespace vorel::engine
