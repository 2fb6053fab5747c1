#include "cli/TimetableChoice.h"

#include "timetable/TimetableReader.h"

namespace vorel::cli {

CommandOption TimetableOption() {
  return {"--timetable", "FILE",
          "follow the timetable of FILE ([timetable] cycle= and slot= lines, as in vorel.ini) instead of\n"
          "          the settings' one text or vorel.ini's [timetable]"};
}

std::optional<ChosenTimetable> ChooseTimetable(CommandContext& c, std::optional<int>& refusedStatus) {
  timetable::Timetable table;
  if (const std::optional<std::string> file = c.Args.Value("--timetable")) {
    if (file->empty()) throw UsageError("--timetable takes a file of [timetable] cycle= and slot= lines");
    table = timetable::LoadTimetableFile(*file);
  } else {
    table = timetable::ReadTimetable(c.Side, c.SideConfigPath.parent_path());
    if (!table.ChoiceProblem.empty()) {
      c.Err << "vorel-cli: " << table.ChoiceProblem << '\n';
      refusedStatus = ExitUsage;
      return std::nullopt;
    }
    if (!table.Enabled) return std::nullopt;
  }
  timetable::Plan plan = timetable::PlanTimetable(table, c.Settings, c.Side);
  timetable::TimetableCheck check = timetable::CheckTimetable(table, plan);
  return ChosenTimetable{.Table = std::move(table), .Plan = std::move(plan), .Check = std::move(check)};
}

}  // namespace vorel::cli
