#pragma once

#include <optional>

#include "cli/Command.h"
#include "timetable/Timetable.h"
#include "timetable/TimetableChecks.h"
#include "timetable/TimetablePlan.h"

namespace vorel::cli {

// --timetable FILE: the commands that follow a timetable read it from FILE.
CommandOption TimetableOption();

// The timetable a command follows and what it makes of it.
struct ChosenTimetable {
  timetable::Timetable Table;
  timetable::Plan Plan;
  timetable::TimetableCheck Check;
};

// --timetable FILE, else vorel.ini's [timetable] when it says enabled=1;
// nothing when neither. Whatever keeps the choice unknown (enabled= neither
// 1 nor 0) is named on Err and refused with ExitUsage in refusedStatus.
std::optional<ChosenTimetable> ChooseTimetable(CommandContext& c, std::optional<int>& refusedStatus);

// The same choice with these settings and this vorel.ini (a reload's, read
// again): problem names what keeps it unknown, and nothing is chosen then.
std::optional<ChosenTimetable> ChooseTimetableOf(const Invocation& args, const settings::KeyerSettings& settings,
                                                 const settings::SideConfig& side,
                                                 const std::filesystem::path& sideConfigPath, std::string& problem);

}  // namespace vorel::cli
