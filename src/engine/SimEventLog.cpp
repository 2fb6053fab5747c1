/*
 * Stamps each text from the simulated clock at the moment of the call, then passes it to the sink
 * if one is set, else stores it.
 */
#include "engine/SimEventLog.h"

#include "engine/TimeOps.h"

namespace vorel::engine {

void SimEventLog::Add(std::string text) {
  SimEvent event{FClock.ElapsedMs(), FClock.TimeOfDayMs(), std::move(text)};
  if (FSink)
    FSink(event);
  else
    FEvents.push_back(std::move(event));
}

std::string SimEventLog::Format(const SimEvent& event) { return FormatClockMs(event.TimeOfDayMs) + " " + event.Text; }

}  // namespace vorel::engine
