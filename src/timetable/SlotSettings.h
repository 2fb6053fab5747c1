#pragma once

#include <string>
#include <vector>

#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"
#include "timetable/Timetable.h"

namespace vorel::timetable {

// What a slot sends: the settings (VOREL.SET, --set) with the slot's mode and
// options over them, one transmission begun at the slot's instant (no repeat,
// no synchronisation, no StartTime of its own: the instant is the plan's). A
// digital slot sends [digital]'s beacon in the slot's mode, its options over
// [digital]'s, in every cycle ([digital] share= is for a beacon of one mode).
// A ratio or variant not given is the settings' one when they are of the same
// kind (QRSS and FSKCW: ratio 2 or 3; DFCW: its three), else ratio 3 or single.
struct SlotSettings {
  settings::KeyerSettings Settings{};
  std::vector<std::string> Problems{};  // of the [digital] values the slot takes, each named
};
SlotSettings SettingsForSlot(const Slot& slot, const settings::KeyerSettings& base,
                             const settings::SideConfig& side);

}  // namespace vorel::timetable
