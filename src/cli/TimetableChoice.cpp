/*
 * Decides whether a command follows a timetable, and plans and checks the one it follows. A
 * --timetable file goes before the side configuration. An empty result has two meanings, no
 * timetable or a refused choice, so callers of ChooseTimetable must look at refusedStatus before
 * they go on with the settings' one text.
 */
#include "cli/TimetableChoice.h"

#include "timetable/TimetableReader.h"

namespace vorel::cli {

CommandOption TimetableOption() {
  return {"--timetable", "FILE",
          "follow the timetable of FILE ([timetable] cycle= and slot= lines, as in vorel.ini) instead of\n"
          "          the settings' one text or vorel.ini's [timetable]"};
}

std::optional<ChosenTimetable> ChooseTimetableOf(const Invocation& args, const settings::KeyerSettings& settings,
                                                 const settings::SideConfig& side,
                                                 const std::filesystem::path& sideConfigPath, std::string& problem) {
  timetable::Timetable table;
  // A file named here is followed without a look at Enabled or ChoiceProblem.
  if (const std::optional<std::string> file = args.Value("--timetable")) {
    if (file->empty()) throw UsageError("--timetable takes a file of [timetable] cycle= and slot= lines");
    table = timetable::LoadTimetableFile(*file);
  } else {
    table = timetable::ReadTimetable(side, sideConfigPath.parent_path());
    if (!table.ChoiceProblem.empty()) {
      problem = table.ChoiceProblem;
      return std::nullopt;
    }
    if (!table.Enabled) return std::nullopt;
  }
  timetable::Plan plan = timetable::PlanTimetable(table, settings, side);
  // The findings are not acted on here; they go to the caller with the plan.
  timetable::TimetableCheck check = timetable::CheckTimetable(table, plan);
  return ChosenTimetable{.Table = std::move(table), .Plan = std::move(plan), .Check = std::move(check)};
}

std::optional<ChosenTimetable> ChooseTimetable(CommandContext& c, std::optional<int>& refusedStatus) {
  std::string problem;
  std::optional<ChosenTimetable> chosen = ChooseTimetableOf(c.Args, c.Settings, c.Side, c.SideConfigPath, problem);
  if (!problem.empty()) {
    c.Err << "vorel-cli: " << problem << '\n';
    refusedStatus = ExitUsage;
  }
  return chosen;
}

}  // namespace vorel::cli
