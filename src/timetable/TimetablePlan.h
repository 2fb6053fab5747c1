#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"
#include "timetable/Timetable.h"

namespace vorel::timetable {

// One slot of the cycle as it will be sent.
struct PlannedSlot {
  Slot Source{};                       // the slot= line it came from
  settings::KeyerSettings Settings{};  // what the engine takes at the slot's start
  std::int64_t StartMs = 0;            // into the cycle
  std::int64_t EndMs = 0;              // into the cycle; past its end when the slot runs over it
  std::int64_t IdleMs = 0;             // from the end to the next slot's start (the first of the next cycle
                                       // after the last); negative when the next starts before the end
};

// The slots of a cycle in the order of their starts.
struct Plan {
  std::int32_t CycleMinutes = 0;
  std::vector<PlannedSlot> Slots{};
  std::vector<std::string> Problems{};  // of the [digital] values the slots take, each naming its slot

  std::int64_t CycleMs() const { return std::int64_t{CycleMinutes} * 60'000; }
};

// How long a transmission with these settings keeps the transmitter, from
// its start: a Morse text with its identifications as the engine budgets it
// (CycleSeconds), each QRSS element lengthened by the QSK transmit delay
// when QSK is on; a digital message 1 s after its boundary and all its symbols.
std::int64_t TransmissionLengthMs(const settings::KeyerSettings& s);

// What the engine takes to send a slot that starts at msOfDay on its clock
// (the slot's UTC instant as the clock shows it): its settings, a Morse slot's
// StartTime set to that second, as Start > Later waits for it.
settings::KeyerSettings SettingsAt(const PlannedSlot& slot, std::int64_t msOfDay);

Plan PlanTimetable(const Timetable& table, const settings::KeyerSettings& base,
                   const settings::SideConfig& side);

// The first slot start at or after utcMs (ms of UTC since the Unix epoch,
// whose days all begin on a cycle's start): the slot's place in plan.Slots
// and its instant; nothing for a plan without a cycle or a slot.
struct SlotInstant {
  std::size_t Index = 0;
  std::int64_t UtcMs = 0;
  friend bool operator==(const SlotInstant&, const SlotInstant&) = default;
};
std::optional<SlotInstant> NextSlotStart(const Plan& plan, std::int64_t utcMs);

}  // namespace vorel::timetable
