// Every [timetable] an example of the README and docs/ shows is one the
// program reads and would send, with the texts the timetable page's example
// sets ("VVV DE G4ABC" and "G4ABC").

#include <gtest/gtest.h>

#include <fstream>

#include "support/FencedBlocks.h"
#include "support/TempDir.h"
#include "timetable/StationSettings.h"
#include "timetable/TimetableChecks.h"
#include "timetable/TimetableReader.h"

namespace vorel::timetable {
namespace {

TEST(DocTimetableBlocks, EveryTimetableIsReadAndPasses) {
  settings::KeyerSettings texts = StationSettings();
  texts.SetText(1, "VVV DE G4ABC");
  texts.SetText(2, "G4ABC");
  int timetables = 0;
  for (const testing_support::FencedBlock& block : testing_support::AllFencedBlocks(VOREL_SOURCE_DIR)) {
    if (!block.MarkedIni) continue;
    testing_support::TempDir dir;
    std::ofstream(dir / settings::SideConfigFileName) << block.Text;
    settings::SideConfig side;
    ASSERT_TRUE(side.Load(dir / settings::SideConfigFileName)) << block.Where << ": " << side.Problem();
    if (side.Entries(TimetableSection).empty()) continue;
    ++timetables;
    const Timetable table = ReadTimetable(side, dir.Path());
    EXPECT_EQ(table.ChoiceProblem, "") << block.Where;
    const TimetableCheck check = CheckTimetable(table, PlanTimetable(table, texts, side));
    EXPECT_EQ(check.Refusals, std::vector<std::string>{}) << block.Where;
  }
  EXPECT_GT(timetables, 0) << "the docs show no timetable";
}

}  // namespace
}  // namespace vorel::timetable
