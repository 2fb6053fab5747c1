#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/SideConfig.h"
#include "timetable/Timetable.h"

namespace vorel::timetable {

// "MM:SS" into a cycle, as a slot= line starts: minutes of any count of
// digits below a day's, seconds two digits below 60; nothing for another shape.
std::optional<std::int32_t> CycleTime(std::string_view text);

// A slot= value read: the slot, and every part of it that cannot be used,
// each a reason without the slot's name ("dot=3s is not ...").
struct SlotRead {
  Slot Parsed{};
  std::vector<std::string> Problems{};
};
SlotRead ReadSlot(std::string_view text);
// The slot= value of a slot: its start, its mode and the options it sets, as
// ReadSlot reads them back.
std::string SlotText(const Slot& slot);

// The [timetable] of a vorel.ini already loaded (Source "vorel.ini"); a
// file= there is read from folder, which is vorel.ini's.
Timetable ReadTimetable(const settings::SideConfig& side, const std::filesystem::path& folder);
// Only whether vorel.ini's [timetable] is on, reading no other file: what
// keeps a beacon of one text from starting while a timetable is meant.
struct TimetableChoice {
  bool Enabled = false;
  std::string Problem{};  // enabled= neither 1 nor 0, named
};
TimetableChoice ReadTimetableChoice(const settings::SideConfig& side);
// The [timetable] of a file of vorel.ini's syntax named on its own (Source:
// the path). Its enabled= is not read: naming the file is the choice.
Timetable LoadTimetableFile(const std::filesystem::path& path);
// cycle= and the slot= lines of table into [timetable]: the lines there keep
// their places and comments, slots beyond them go after the last.
void WriteTimetable(settings::SideConfig& side, const Timetable& table);

}  // namespace vorel::timetable
