#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/SimEventLog.h"
#include "engine/Simulator.h"
#include "settings/KeyerSettings.h"
#include "timetable/SlotSimulation.h"
#include "timetable/TimetablePlan.h"
#include "timetable/TimetableRunner.h"

namespace vorel::timetable {

// A timetable run by its runner on one continuous simulated clock, the
// simulator's engine its host: what a beacon does over hours and days, with
// the clock's steps and zone changes where they fall. Beside the engine's
// events the sink hears "slot QRSS3 at 14:00:00 UTC" where a slot is set up
// and "let pass: ..." where one is not.
class SimulatedTimetable final : private ISlotHost {
 public:
  SimulatedTimetable(Plan plan, const SlotSimulation& how, std::function<void(const engine::SimEvent&)> sink);

  // Runs until elapsedMs since the start on the simulated clock.
  void RunUntil(std::int64_t elapsedMs);
  // A reload: the plan from the next slot on.
  void TakePlan(Plan plan) { FRunner.TakePlan(std::move(plan)); }
  // Whether the port opens for a slot, and why not (a lost line not back);
  // unset, it always does.
  std::function<bool(std::string& why)> PortOpens;

  const TimetableRunner& Runner() const { return FRunner; }
  // Its clock, and a place for outputs beside the port (a test's recorder).
  engine::Simulator& Simulator() { return FSim; }

 private:
  std::int64_t UtcNowMs() override { return FSim.Clock().UtcMs(); }
  std::int32_t TimeOfDayMs() override { return FSim.Clock().TimeOfDayMs(); }
  bool StartSlot(const settings::KeyerSettings& settings, std::string& why) override;
  void CancelSlot() override;
  bool SlotUnderWay() override;

  void Note(std::string text);
  // The slot set up and the slots let pass since the last look, to the sink.
  void NoteRunner();

  std::function<void(const engine::SimEvent&)> FSink;
  settings::KeyerSettings FSettings;  // the slot's, as the simulator hands them to its engine
  engine::Simulator FSim;
  TimetableRunner FRunner;
  bool FEngineHolds = false;  // a slot is set up or sending
  bool FStepped = false;      // the engine saw a step of the clock
  std::uint64_t FSkipsNoted = 0;
  std::optional<SlotView> FCurrentNoted;
};

}  // namespace vorel::timetable
