#include "timetable/SimulatedTimetable.h"

#include <algorithm>
#include <utility>

#include "core/TextConv.h"
#include "core/Ticks.h"

namespace vorel::timetable {

SimulatedTimetable::SimulatedTimetable(Plan plan, const SlotSimulation& how,
                                       std::function<void(const engine::SimEvent&)> sink)
    : FSink(std::move(sink)), FSim(FSettings, how.Clock), FRunner(*this, std::move(plan)) {
  FSim.SetLogStates(how.LogStates);
  FSim.SetTickJitter(how.JitterMs, how.Seed);
  FSim.StreamLogTo([this](const engine::SimEvent& event) {
    // The runner hears of a step before the engine's next step, as the live driver does.
    if (event.Text.starts_with("clock stepped")) {
      FStepped = true;
      FSim.Pause();
    }
    if (FSink) FSink(event);
  });
}

void SimulatedTimetable::RunUntil(std::int64_t elapsedMs) {
  engine::SimClock& clock = FSim.Clock();
  while (clock.ElapsedMs() < elapsedMs) {
    if (std::exchange(FStepped, false)) {
      FRunner.ClockStepped();
      NoteRunner();
    }
    const std::int64_t waitMs = std::max<std::int64_t>(FRunner.Step(), 1);
    NoteRunner();
    const std::int64_t until = std::min(elapsedMs, clock.ElapsedMs() + waitMs);
    if (!FEngineHolds) {
      clock.Advance(until - clock.ElapsedMs());
      continue;
    }
    // The simulator runs the steps before its limit and goes on from the
    // first after it: a limit on a tick's instant would leave that tick out.
    const std::int64_t faceAtUntil = clock.TimeOfDayMs() + (until - clock.ElapsedMs());
    const bool onTick = ((faceAtUntil - core::TickGuardMs) % core::TickIntervalMs + core::TickIntervalMs) %
                            core::TickIntervalMs ==
                        0;
    if (FSim.RunUntil(onTick ? until + 1 : until) == engine::SimEnd::Closed) {
      FEngineHolds = false;
      FRunner.SlotEnded();
    }
  }
}

bool SimulatedTimetable::StartSlot(const settings::KeyerSettings& settings, std::string& why) {
  if (PortOpens && !PortOpens(why)) return false;
  FSettings = settings;
  // A Morse slot waits for its StartTime; a digital one aims at its period itself.
  FSim.OpenTransmit(settings.DigitalChosen());
  FEngineHolds = true;
  return true;
}

void SimulatedTimetable::CancelSlot() {
  FSim.Cancel();
  FEngineHolds = false;
}

bool SimulatedTimetable::SlotUnderWay() { return FEngineHolds && !AwaitsSlotInstant(FSim.State().EngineState); }

void SimulatedTimetable::Note(std::string text) {
  if (!FSink) return;
  engine::SimClock& clock = FSim.Clock();
  FSink({clock.ElapsedMs(), clock.TimeOfDayMs(), std::move(text)});
}

void SimulatedTimetable::NoteRunner() {
  if (FRunner.SkipCount() != FSkipsNoted) {
    FSkipsNoted = FRunner.SkipCount();
    Note(FRunner.LastSkipMessage());
  }
  const std::optional<SlotView> current = FRunner.Current();
  if (current && current != FCurrentNoted) Note("slot " + SlotAtText(*current));
  FCurrentNoted = current;
}

}  // namespace vorel::timetable
