/*
 * Lays the slots of a timetable out on a millisecond axis and finds the slot that starts next
 * after a moment in UTC. PlanTimetable resolves each slot's settings, gets its end from
 * TransmissionLengthMs and sorts by start. NextSlotStart takes the first match in that order, so a
 * plan's slots must stay sorted. SettingsAt puts the clock time into a Morse slot's settings when
 * it is to be sent.
 */
#include "timetable/TimetablePlan.h"

#include <algorithm>

#include "core/Morse.h"
#include "core/TextConv.h"
#include "digital/DigitalMode.h"
#include "settings/Cycle.h"
#include "timetable/SlotSettings.h"

namespace vorel::timetable {

namespace {

// Dots and dashes of a text: each one pays the QSK transmit delay.
std::int64_t ElementCount(std::string_view text) {
  std::int64_t count = 0;
  for (char c : text) {
    for (char symbol : core::MorsePattern(c)) count += symbol != ' ' ? 1 : 0;
  }
  return count;
}

// Rounds toward minus infinity where C++ division truncates toward zero: -1 over 600'000 gives -1,
// not 0, so an instant before the epoch still lands in the cycle that holds it. b must not be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}  // namespace

std::int64_t TransmissionLengthMs(const settings::KeyerSettings& s) {
  if (s.Digital) {
    constexpr std::int64_t NsPerMs = 1'000'000;
    const std::int64_t ns = digital::StartDelayNs + digital::TransmissionNs(s.Digital->Mode);
    // Rounded up, so the planned end is not earlier than the real one.
    return (ns + NsPerMs - 1) / NsPerMs;
  }
  std::int64_t ms = std::int64_t{settings::CycleSeconds(s)} * 1000;
  // The engine lengthens only QRSS elements by the delay; FSKCW has no QSK.
  if (s.QskMode != 0 && !s.DfcwMode && !s.Fskcw())
    ms += ElementCount(s.SelectedTextRef().View()) * s.QskTxDelayMs;
  return ms;
}

settings::KeyerSettings SettingsAt(const PlannedSlot& slot, std::int64_t msOfDay) {
  settings::KeyerSettings s = slot.Settings;
  if (s.Digital) return s;
  constexpr std::int64_t DayMs = 86'400'000;
  // The double modulo takes times outside the day: -1000 becomes 86'399'000, which is 23:59:59.
  std::string startTime = core::FormatTimeOfDayMs(((msOfDay % DayMs) + DayMs) % DayMs);
  std::erase(startTime, ':');
  s.StartTime = startTime;
  return s;
}

Plan PlanTimetable(const Timetable& table, const settings::KeyerSettings& base,
                   const settings::SideConfig& side) {
  Plan plan{.CycleMinutes = table.CycleMinutes};
  for (const Slot& slot : table.Slots) {
    SlotSettings slotSettings = SettingsForSlot(slot, base, side);
    for (const std::string& problem : slotSettings.Problems)
      plan.Problems.push_back(SlotName(table, slot) + ": " + problem);
    const std::int64_t startMs = std::int64_t{slot.StartSeconds} * 1000;
    plan.Slots.push_back({.Source = slot,
                          .Settings = slotSettings.Settings,
                          .StartMs = startMs,
                          .EndMs = startMs + TransmissionLengthMs(slotSettings.Settings)});
  }
  // Stable, so slots with the same start keep their order in the table.
  std::ranges::stable_sort(plan.Slots, {}, &PlannedSlot::StartMs);
  for (std::size_t i = 0; i < plan.Slots.size(); ++i) {
    // A lone slot is followed by itself one cycle later.
    const std::int64_t nextStart =
        i + 1 < plan.Slots.size() ? plan.Slots[i + 1].StartMs : plan.Slots.front().StartMs + plan.CycleMs();
    plan.Slots[i].IdleMs = nextStart - plan.Slots[i].EndMs;
  }
  return plan;
}

std::optional<SlotInstant> NextSlotStart(const Plan& plan, std::int64_t utcMs) {
  const std::int64_t cycleMs = plan.CycleMs();
  if (cycleMs <= 0 || plan.Slots.empty()) return std::nullopt;
  const std::int64_t cycleStart = FloorDiv(utcMs, cycleMs) * cycleMs;
  for (std::size_t i = 0; i < plan.Slots.size(); ++i) {
    if (cycleStart + plan.Slots[i].StartMs >= utcMs)
      return SlotInstant{i, cycleStart + plan.Slots[i].StartMs};
  }
  return SlotInstant{0, cycleStart + cycleMs + plan.Slots.front().StartMs};
}

}  // namespace vorel::timetable
