// Setup > Timetable: [timetable] of vorel.ini (or of the file it names) as a
// table of slots, checked as it is typed, written only when it can be sent.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <fstream>
#include <set>
#include <sstream>

#include "support/TempDir.h"
#include "timetable/TimetableReader.h"
#include "ui/dialogs/DialogFixture.h"
#include "ui/dialogs/TTimetableForm.h"

namespace vorel {
namespace {

using testing::DialogTest;
using Strings = std::vector<std::string>;

// The plan of an hour: Morse slots that fit, digital ones on their periods.
constexpr const char* HourIni =
    "; the beacon's hour\n"
    "[timetable]\n"
    "enabled=1\n"
    "cycle=60   ; minutes\n"
    "slot=00:00 qrss ratio=3 dot=3000 text=1   ; QRSS3 for the grabbers\n"
    "slot=10:00 fst4w-300\n"
    "slot=20:00 dfcw variant=single dot=10000 text=2\n"
    "slot=40:00 wspr-2\n"
    "[digital]\n"
    "mode=wspr-2\n"
    "call=G4ABC\n"
    "grid=IO91\n"
    "dbm=37\n";

// Reads in binary so that comparisons cover the line ends too. A file that cannot be opened gives
// an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Works with three copies of the timetable: vorel.ini in a temporary folder, Side as the program's
// copy in memory, and the table in the form. The tests check which of them change on typing, OK,
// Cancel and a failed save. Form is constructed before SetUp fills Context, so it must read the
// folder and the save hook when it needs them.
class TimetableDialogTest : public DialogTest {
 protected:
  testing_support::TempDir Dir;
  // Set to false, it makes the save hook report failure without touching the file, because
  // Side.Save is then not reached.
  bool SaveWorks = true;
  ui::TTimetableForm Form{Context};

  void SetUp() override {
    // Texts[0] is what a slot calls text=1. The first two are filled because the hour's plan sends
    // them, and text 5 stays empty for the EmptyText case.
    Settings.Texts[0] = "VVV DE G4ABC";
    Settings.Texts[1] = "G4ABC";
    Context.Folder = Dir.Path();
    // vorel.ini on disk, as the program writes it.
    Context.SaveSideConfig = [this] {
      // Counts attempts, not successes: a save that fails still adds one.
      ++SideSaves;
      return SaveWorks && Side.Save(Dir / settings::SideConfigFileName);
    };
  }
  void LoadIni(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Load reads it.
    std::ofstream(Dir / settings::SideConfigFileName, std::ios::binary) << text;
    ASSERT_TRUE(Side.Load(Dir / settings::SideConfigFileName));
  }
  // The dialog on the hour's plan.
  void ShowHour() {
    LoadIni(HourIni);
    Form.show();
  }
  // The message line under test. It carries errors, warnings and the summary of a good plan alike,
  // so the tests read it together with Red().
  QString Said() const { return Form.MessageLabel.text(); }
  // Red marks what stops OK. A planner warning is shown in the same label without it.
  bool Red() const { return Form.MessageLabel.palette().color(QPalette::WindowText) == QColor(Qt::red); }
  QTableWidgetItem& Cell(int row, int column) {
    QTableWidgetItem* item = Form.SlotTable.item(row, column);
    EXPECT_NE(item, nullptr) << row << "," << column;
    return *item;
  }
  // Joins start, mode and options with bars; a slot without options ends in a bar, as in
  // "10:00|fst4w-300|".
  std::string RowShown(int row) {
    return Cell(row, 0).text().toStdString() + "|" + Cell(row, 1).text().toStdString() + "|" +
           Cell(row, 2).text().toStdString();
  }
  // Opens the cell's editor as a double click does: the editor.
  template <class Editor>
  Editor* EditCell(int row, int column) {
    // The table creates its editor as a child of the viewport, where it is looked up by type. The
    // result is null if no editor of that type is open, so callers assert it before use.
    Form.SlotTable.setCurrentCell(row, column);
    Form.SlotTable.editItem(&Cell(row, column));
    return Form.SlotTable.viewport()->findChild<Editor*>();
  }
  // Looks at the start cell only and takes its colour for that of the row.
  bool RowRed(int row) { return Cell(row, 0).foreground().color() == QColor(Qt::red); }
  // The slots as Side holds them in memory, in their order and without the comments of the file.
  // What is on disk is checked with ReadAll instead.
  Strings SlotLines() const {
    Strings lines;
    for (const auto& entry : Side.Entries("timetable"))
      if (entry.Key == "slot") lines.push_back(entry.Value);
    return lines;
  }
};

TEST_F(TimetableDialogTest, ShowsTheFileAsWrittenAndItsPlanAsSendable) {
  ShowHour();
  EXPECT_EQ(Form.windowTitle(), "Timetable");
  EXPECT_EQ(Form.EnabledCheckBox.checkState(), Qt::Checked);
  EXPECT_EQ(Form.CycleEdit.text(), "60");
  EXPECT_EQ(Form.FileLabel.text(), "Slots kept in : vorel.ini");
  ASSERT_EQ(Form.SlotTable.rowCount(), 4);
  EXPECT_EQ(Form.SlotTable.horizontalHeaderItem(0)->text(), "Start (MM:SS)");
  EXPECT_EQ(RowShown(0), "00:00|qrss|ratio=3 dot=3000 text=1");
  EXPECT_EQ(RowShown(1), "10:00|fst4w-300|");
  EXPECT_EQ(RowShown(2), "20:00|dfcw|variant=single dot=10000 text=2");
  EXPECT_EQ(RowShown(3), "40:00|wspr-2|");
  EXPECT_FALSE(Red()) << Said().toStdString();
  // Only the end of the message is compared, which leaves room for other text in front of the
  // summary.
  EXPECT_TRUE(Said().endsWith("4 slot(s) in a cycle of 60 min., each ending before the next")) << Said().toStdString();
  for (int row = 0; row < 4; ++row) EXPECT_FALSE(RowRed(row)) << row;
  Form.CancelBitBtn.click();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(SideSaves, 0);
}

// Each change is checked as it stands, by the reader's rules and the checks
// before a start, the message naming the row of the slot it is about.
struct EditCase {
  const char* Name;
  int Row;
  int Column;
  const char* Typed;
  const char* Said;   // what the message holds: the row's name and the reason
  std::set<int> RedRows;  // the rows shown red: the slot's, and another the message names
  // GoogleTest finds this function by its argument type and prints the case's name instead of the
  // bytes of the struct.
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }
};

// Two cases redden two rows. In SameInstant row 3 moves to 20:00, where row 2 already starts. In
// TooLongForTheNext only 20 dots of 60 s fit between 20:00 and 40:00, so row 2 runs into row 3. In
// DigitalOffItsPeriod the period is 300 s, so 10:00 is a valid start and 11:00 is not.
const EditCase EditCases[] = {
    {"StartNotMmSs", 1, 0, "10:7", "Timetable line 2 slot=10:7 fst4w-300: '10:7' is not a start MM:SS into the cycle", {1}},
    {"UnknownMode", 2, 1, "dfwc",
     "Timetable line 3 slot=20:00 dfwc variant=single dot=10000 text=2: 'dfwc' is not a mode", {2}},
    {"DotOutOfRange", 0, 2, "ratio=3 dot=0 text=1", "Timetable line 1 slot=00:00 qrss ratio=3 dot=0 text=1: dot=0 is not a dot length", {0}},
    {"OptionOfAnotherMode", 3, 2, "dot=3000", "Timetable line 4 slot=40:00 wspr-2 dot=3000: wspr-2 has no option dot=", {3}},
    {"DigitalOffItsPeriod", 1, 0, "11:00",
     "Timetable line 2 slot=11:00 fst4w-300: FST4W-300 starts on the boundary of its period", {1}},
    {"SameInstant", 3, 0, "20:00", "starts at the same instant as Timetable line 4 slot=20:00 wspr-2", {2, 3}},
    {"TooLongForTheNext", 2, 2, "variant=single dot=60000 text=2",
     "Timetable line 3 slot=20:00 dfcw variant=single dot=60000 text=2: takes", {2, 3}},
    {"EmptyText", 0, 2, "ratio=3 dot=3000 text=5", "Timetable line 1 slot=00:00 qrss ratio=3 dot=3000 text=5: text 5 is empty", {0}},
};

// Runs the same steps once per EditCase, each time with a new fixture and so with its own folder,
// Side and form.
class TimetableEditTest : public TimetableDialogTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TimetableEditTest, IsCheckedAsItStandsNamingItsRow) {
  const EditCase& c = GetParam();
  ShowHour();
  // Setting the item's text makes the table report a change, the same signal an ended edit gives,
  // so no editor has to be opened.
  Cell(c.Row, c.Column).setText(QString::fromLatin1(c.Typed));
  EXPECT_TRUE(Red());
  EXPECT_TRUE(Said().contains(QString::fromLatin1(c.Said))) << Said().toStdString();
  // All rows are compared, so a row coloured without reason fails the test as much as one left
  // uncoloured.
  for (int row = 0; row < Form.SlotTable.rowCount(); ++row)
    EXPECT_EQ(RowRed(row), c.RedRows.contains(row)) << row;
  EXPECT_TRUE(Box.Messages.empty()) << "typing shows no box";
  // OK stores nothing while it stands, and says so.
  Form.OkBitBtn.click();
  EXPECT_TRUE(Form.isVisible());
  // Exactly one box, raised by OK and holding the same reason as the label.
  ASSERT_EQ(Box.Messages.size(), 1u);
  EXPECT_EQ(Box.Messages[0].Caption, "Error");
  EXPECT_TRUE(Box.Messages[0].Text.contains(QString::fromLatin1(c.Said))) << Box.Messages[0].Text.toStdString();
  EXPECT_EQ(SideSaves, 0);
  // The file is checked here and Side after Cancel: a refused OK may change neither.
  EXPECT_EQ(ReadAll(Dir / settings::SideConfigFileName), HourIni);
  Form.CancelBitBtn.click();
  EXPECT_EQ(SlotLines(), (Strings{"00:00 qrss ratio=3 dot=3000 text=1", "10:00 fst4w-300",
                                  "20:00 dfcw variant=single dot=10000 text=2", "40:00 wspr-2"}))
      << "Cancel leaves the slots as the file has them";
}

// The names become part of the test names, so each has to be unique and made of letters, digits or
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Edits, TimetableEditTest, ::testing::ValuesIn(EditCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct CycleCase {
  const char* Typed;
  const char* Said;
};

TEST_F(TimetableDialogTest, CycleIsCheckedAsTyped) {
  ShowHour();
  // 7 does not divide the 1440 minutes of a day, and "6O" ends in a letter. 30 is a good cycle by
  // itself, but the slot at 40:00 then lies outside it, so the message moves from the cycle to
  // that slot.
  const CycleCase cases[] = {
      {"7", "Cycle : 7 is not a cycle of whole minutes that divides a day (10, 15, 20, 30, 60, 120 ... 1440)"},
      {"", "Cycle : give the cycle's minutes (10, 15, 20, 30, 60, 120 ... 1440)"},
      {"6O", "Cycle : 6O is not a cycle of whole minutes"},
      {"30", "Timetable line 4 slot=40:00 wspr-2: starts at 40:00, past the end of the 30-minute cycle"},
  };
  for (const CycleCase& c : cases) {
    testing::Type(Form.CycleEdit, QString::fromLatin1(c.Typed));
    EXPECT_TRUE(Red()) << c.Typed;
    EXPECT_TRUE(Said().contains(QString::fromLatin1(c.Said))) << c.Typed << ": " << Said().toStdString();
  }
  // Going back to 60 clears the error: the message depends on what the fields hold now, not on
  // what was refused before.
  testing::Type(Form.CycleEdit, "60");
  EXPECT_FALSE(Red()) << Said().toStdString();
  Form.CancelBitBtn.click();
}

// The checks follow the keys typed into a cell, before the edit is ended.
TEST_F(TimetableDialogTest, ChecksFollowTheKeysInACell) {
  ShowHour();
  auto* editor = EditCell<QLineEdit>(1, 0);
  ASSERT_NE(editor, nullptr);
  // Selecting everything lets the keys replace the cell's "10:00" instead of adding to it.
  editor->selectAll();
  // The editor stays open throughout, so the check has to use its text and not wait for the cell.
  // "11" is no start yet, "11:00" is one but off the five-minute period, and "15:00" fits and
  // leaves the slot five minutes before the one at 20:00.
  QTest::keyClicks(editor, "11");
  EXPECT_TRUE(Red());
  EXPECT_TRUE(Said().contains("'11' is not a start MM:SS")) << Said().toStdString();
  QTest::keyClicks(editor, ":00");
  EXPECT_TRUE(Said().contains("FST4W-300 starts on the boundary of its period")) << Said().toStdString();
  editor->selectAll();
  QTest::keyClicks(editor, "15:00");
  EXPECT_FALSE(Red()) << Said().toStdString();
  Form.CancelBitBtn.click();
}

// The mode's editor lists the modes; a choice is checked at once, a word typed too.
TEST_F(TimetableDialogTest, TheModeIsChosenFromTheModes) {
  ShowHour();
  auto* modes = EditCell<QComboBox>(3, 1);
  ASSERT_NE(modes, nullptr);
  QStringList listed;
  for (int i = 0; i < modes->count(); ++i) listed << modes->itemText(i);
  // The order is compared too, so a mode added or moved in the list needs a change here.
  EXPECT_EQ(listed, (QStringList{"qrss", "dfcw", "fskcw", "wspr-2", "fst4w-120", "fst4w-300", "fst4w-900", "fst4w-1800"}));
  EXPECT_EQ(modes->currentText(), "wspr-2") << "the cell's mode";
  // The cell takes the choice while the editor is still open. 40:00 is no multiple of the 15
  // minutes of fst4w-900, but it is one of the 5 minutes of fst4w-300, which is therefore accepted
  // below.
  modes->setCurrentText("fst4w-900");
  EXPECT_EQ(Cell(3, 1).text(), "fst4w-900");
  EXPECT_TRUE(Said().contains("Timetable line 4 slot=40:00 fst4w-900: FST4W-900 starts on the boundary of its period"))
      << Said().toStdString();
  modes->lineEdit()->selectAll();
  // Typing into the combo box's own line edit is a second way to a mode, apart from choosing one,
  // and must reach the cell just as directly.
  QTest::keyClicks(modes->lineEdit(), "fst4w-300");
  EXPECT_EQ(Cell(3, 1).text(), "fst4w-300");
  EXPECT_FALSE(Red()) << Said().toStdString();
  Form.CancelBitBtn.click();
}

TEST_F(TimetableDialogTest, PlannerWarningsDoNotStopTheTimetable) {
  ShowHour();
  // Ten minutes of cycle fit the grabber's frames; seven do not stack.
  testing::Type(Form.CycleEdit, "120");
  Cell(1, 0).setText("10:00");
  Cell(0, 2).setText("ratio=3 dot=3000 text=1");
  EXPECT_FALSE(Red()) << Said().toStdString();
  // Leaves only the slot at 00:00; those at 20:00 and 40:00 would lie past the end of the
  // 15-minute cycle set next and turn the warning into an error.
  Form.SlotTable.setRowCount(1);
  testing::Type(Form.CycleEdit, "15");
  EXPECT_FALSE(Red()) << Said().toStdString();
  EXPECT_TRUE(Said().contains("Warning : Timetable [timetable] cycle=15: the cycles do not stack")) << Said().toStdString();
  Form.OkBitBtn.click();
  EXPECT_FALSE(Form.isVisible()) << "a warning is no refusal";
  EXPECT_EQ(Side.Value("timetable", "cycle"), "15");
  // The rows taken out of the table are gone from Side as well, so OK also removes slot lines and
  // does not only rewrite them.
  EXPECT_EQ(SlotLines(), (Strings{"00:00 qrss ratio=3 dot=3000 text=1"}));
}

// OK writes what changed into the lines it stands on: the comments and the
// rest of the file stay as they were.
TEST_F(TimetableDialogTest, OkWritesTheChangedLinesKeepingComments) {
  ShowHour();
  Cell(0, 2).setText("ratio=2 dot=3000 text=1");
  Cell(3, 0).setText("42:00");
  Form.OkBitBtn.click();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_TRUE(Box.Messages.empty());
  // Two changed rows are written in one save.
  EXPECT_EQ(SideSaves, 1);
  std::string expected = HourIni;
  // Builds the expected file from HourIni, so every byte outside the two edits must match. If a
  // pattern were not found, replace would throw, and an outdated pattern could not go unnoticed.
  const auto replace = [&](const std::string& from, const std::string& to) {
    expected.replace(expected.find(from), from.size(), to);
  };
  // The blanks and the semicolon belong to the pattern, so the distance of the comment from the
  // slot is checked as well.
  replace("slot=00:00 qrss ratio=3 dot=3000 text=1   ;", "slot=00:00 qrss ratio=2 dot=3000 text=1   ;");
  replace("slot=40:00 wspr-2", "slot=42:00 wspr-2");
  EXPECT_EQ(ReadAll(Dir / settings::SideConfigFileName), expected);
}

TEST_F(TimetableDialogTest, AddedAndRemovedRowsAreTheSlots) {
  ShowHour();
  // With the last row current, the added row comes at the end, as row 4.
  Form.SlotTable.setCurrentCell(3, 0);
  Form.AddBitBtn.click();
  ASSERT_EQ(Form.SlotTable.rowCount(), 5);
  EXPECT_FALSE(Red()) << "an empty row holds no slot: " << Said().toStdString();
  // A row counts as a slot once something is in it: empty it is passed over, with a start alone it
  // is an error until the mode follows.
  Cell(4, 0).setText("50:00");
  EXPECT_TRUE(Said().contains("Timetable line 5 slot=50:00: no mode after the start")) << Said().toStdString();
  Cell(4, 1).setText("qrss");
  Cell(4, 2).setText("text=2");
  EXPECT_FALSE(Red()) << Said().toStdString();
  // Remove acts on the current row, here the fst4w-300 slot, and the rows below move up.
  Form.SlotTable.setCurrentCell(1, 0);
  Form.RemoveBitBtn.click();
  ASSERT_EQ(Form.SlotTable.rowCount(), 4);
  EXPECT_EQ(RowShown(1), "20:00|dfcw|variant=single dot=10000 text=2");
  Form.OkBitBtn.click();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(SlotLines(), (Strings{"00:00 qrss ratio=3 dot=3000 text=1", "20:00 dfcw variant=single dot=10000 text=2",
                                  "40:00 wspr-2", "50:00 qrss text=2"}));
  const timetable::Timetable read = timetable::ReadTimetable(Side, Dir.Path());
  // The streamed part of a GoogleTest check is evaluated only when the check fails, so front() is
  // not called on an empty list.
  EXPECT_TRUE(read.Problems.empty()) << read.Problems.front();
  EXPECT_EQ(read.Slots.size(), 4u);
}

// enabled= follows the box; a value that is neither 1 nor 0 is shown as
// neither and refused until a choice mends it.
TEST_F(TimetableDialogTest, TheBoxChoosesWhetherTheTimetableIsSent) {
  ShowHour();
  Form.EnabledCheckBox.setCheckState(Qt::Unchecked);
  Form.OkBitBtn.click();
  EXPECT_EQ(Side.Value("timetable", "enabled"), "0");
  EXPECT_EQ(SlotLines().size(), 4u) << "the slots stay";

  // Changes Side in memory only; the next show() takes the value from there and not from the file.
  Side.SetValue("timetable", "enabled", "yes");
  Form.show();
  EXPECT_EQ(Form.EnabledCheckBox.checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(Red());
  EXPECT_TRUE(Said().startsWith("Send the timetable : vorel.ini has enabled=yes")) << Said().toStdString();
  Form.OkBitBtn.click();
  EXPECT_TRUE(Form.isVisible());
  // The refused OK leaves the odd value as it was; only the choice below replaces it with 1.
  EXPECT_EQ(Side.Value("timetable", "enabled"), "yes");
  Form.EnabledCheckBox.setCheckState(Qt::Checked);
  EXPECT_FALSE(Red()) << Said().toStdString();
  Form.OkBitBtn.click();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Side.Value("timetable", "enabled"), "1");
}

// OK on an unchanged table closes without calling the save hook, so merely looking at the
// timetable does not rewrite the file.
TEST_F(TimetableDialogTest, AnUntouchedTableWritesNothing) {
  ShowHour();
  Form.OkBitBtn.click();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(SideSaves, 0);
}

// An empty table is no error as long as it is not to be sent. Checking the box is what makes a
// slot necessary, and OK is refused until there is one.
TEST_F(TimetableDialogTest, AnEmptyTableToSendIsRefused) {
  LoadIni("[timetable]\n");
  Form.show();
  EXPECT_FALSE(Red()) << "no timetable, none sent: " << Said().toStdString();
  Form.EnabledCheckBox.setCheckState(Qt::Checked);
  EXPECT_TRUE(Red());
  EXPECT_TRUE(Said().contains("Slots : add at least one slot to send")) << Said().toStdString();
  Form.OkBitBtn.click();
  EXPECT_TRUE(Form.isVisible());
  EXPECT_EQ(SideSaves, 0);
  Form.CancelBitBtn.click();
}

// vorel.ini that cannot be written: said, the dialog stays with what was
// typed, and the program's vorel.ini is as the file still is.
TEST_F(TimetableDialogTest, AFailedWriteLosesNothing) {
  LoadIni(HourIni);
  SaveWorks = false;
  Form.show();
  Cell(3, 0).setText("42:00");
  Form.OkBitBtn.click();
  EXPECT_TRUE(Form.isVisible());
  // The one attempt that failed.
  EXPECT_EQ(SideSaves, 1);
  EXPECT_EQ(RowShown(3), "42:00|wspr-2|");
  // Side has to go back to the old slot; otherwise the copy in memory would differ from the file,
  // and a later save would write a change that was reported as failed.
  EXPECT_EQ(SlotLines().back(), "40:00 wspr-2");
  SaveWorks = true;
  // The second OK works from the table alone: 42:00 is still in it and is stored without being
  // typed again.
  Form.OkBitBtn.click();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(SlotLines().back(), "42:00 wspr-2");
}

// A vorel.ini refused at loading is never written over: OK says why and keeps the dialog.
TEST_F(TimetableDialogTest, AVorelIniRefusedAtLoadingIsNotWrittenOver) {
  std::ofstream(Dir / settings::SideConfigFileName, std::ios::binary) << "[timetable]\nthis is no line of an ini\n";
  // Load reports the bad line by returning false and keeps the reason in Problem(), which OK shows
  // later word for word.
  ASSERT_FALSE(Side.Load(Dir / settings::SideConfigFileName));
  ASSERT_FALSE(Side.Problem().empty());
  Form.show();
  testing::Type(Form.CycleEdit, "60");
  Form.AddBitBtn.click();
  // The row makes a plan that could be sent, so the only thing left to refuse is the file that
  // failed to load.
  Cell(0, 0).setText("00:00");
  Cell(0, 1).setText("qrss");
  Form.OkBitBtn.click();
  EXPECT_TRUE(Form.isVisible());
  ASSERT_EQ(Box.Messages.size(), 1u);
  EXPECT_EQ(Box.Messages[0].Text.toStdString(), Side.Problem());
  // The save hook is not even called, so the refusal comes before any attempt to write.
  EXPECT_EQ(SideSaves, 0);
  EXPECT_TRUE(Side.Entries("timetable").empty()) << "the program's vorel.ini is as it was read";
  EXPECT_EQ(ReadAll(Dir / settings::SideConfigFileName), "[timetable]\nthis is no line of an ini\n");
  Form.CancelBitBtn.click();
}

// With file= the slots live in that file, beside vorel.ini: it is read and
// written there, its comments kept; vorel.ini keeps only enabled= and file=.
TEST_F(TimetableDialogTest, SlotsOfANamedFileAreWrittenThere) {
  LoadIni("[timetable]\nenabled=0\nfile=hour.ini\n[digital]\ncall=G4ABC\ngrid=IO91\ndbm=37\n");
  const std::string hour = "# the hour\n[timetable]\ncycle=60\nslot=00:00 qrss text=1 ; first\nslot=30:00 qrss text=2\n";
  // The named file must exist before show(), which is when the form reads the slots from it.
  std::ofstream(Dir / "hour.ini", std::ios::binary) << hour;
  Form.show();
  EXPECT_EQ(Form.FileLabel.text().toStdString(), "Slots kept in : " + (Dir / "hour.ini").string());
  ASSERT_EQ(Form.SlotTable.rowCount(), 2);
  EXPECT_EQ(RowShown(0), "00:00|qrss|text=1");
  Cell(1, 0).setText("20:00");
  Form.OkBitBtn.click();
  EXPECT_FALSE(Form.isVisible()) << Said().toStdString();
  // Only the start of the second slot differs from the text written above; the heading comment and
  // the one behind the first slot are still there.
  EXPECT_EQ(ReadAll(Dir / "hour.ini"),
            "# the hour\n[timetable]\ncycle=60\nslot=00:00 qrss text=1 ; first\nslot=20:00 qrss text=2\n");
  EXPECT_EQ(SideSaves, 0) << "vorel.ini is as it was";
  EXPECT_FALSE(Side.Value("timetable", "slot").size() > 0);
}

// A file= not there yet is made by OK, and what it holds reads back as the table.
TEST_F(TimetableDialogTest, ANamedFileNotThereYetIsMade) {
  LoadIni("[timetable]\nenabled=1\nfile=night.ini\n[digital]\ncall=G4ABC\ngrid=IO91\ndbm=37\n");
  Form.show();
  EXPECT_TRUE(Red()) << "an enabled timetable with no slot";
  testing::Type(Form.CycleEdit, "30");
  Form.AddBitBtn.click();
  Cell(0, 0).setText("00:00");
  // Typed in capitals, the mode is accepted and comes back from the file as "qrss".
  Cell(0, 1).setText("QRSS");
  Cell(0, 2).setText("dot=3000 text=1");
  Form.AddBitBtn.click();
  Cell(1, 0).setText("10:00");
  Cell(1, 1).setText("fst4w-300");
  EXPECT_FALSE(Red()) << Said().toStdString();
  Form.OkBitBtn.click();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(SideSaves, 0) << "vorel.ini is as it was";
  // Reads through file= with the timetable's own reader, so the new file is proved usable and not
  // merely present.
  const timetable::Timetable read = timetable::ReadTimetable(Side, Dir.Path());
  ASSERT_TRUE(read.Problems.empty()) << read.Problems.front();
  EXPECT_EQ(read.Source, (Dir / "night.ini").string());
  EXPECT_EQ(read.CycleMinutes, 30);
  ASSERT_EQ(read.Slots.size(), 2u);
  EXPECT_EQ(read.Slots[0].Text, "00:00 qrss dot=3000 text=1");
  EXPECT_EQ(read.Slots[1].Text, "10:00 fst4w-300");
}

// Slots left in vorel.ini beside file= stop the timetable as they stop a start.
TEST_F(TimetableDialogTest, SlotsLeftBesideANamedFileAreRefused) {
  LoadIni("[timetable]\nfile=hour.ini\nslot=00:00 qrss text=1\n[digital]\ncall=G4ABC\ngrid=IO91\ndbm=37\n");
  // The named file is valid by itself, so the refusal can only come from the slot left in
  // vorel.ini.
  std::ofstream(Dir / "hour.ini", std::ios::binary) << "[timetable]\ncycle=60\nslot=00:00 qrss text=1\n";
  Form.show();
  EXPECT_TRUE(Red());
  EXPECT_TRUE(Said().contains("vorel.ini line 3 [timetable] slot=00:00 qrss text=1: stands beside file=hour.ini"))
      << Said().toStdString();
  Form.OkBitBtn.click();
  EXPECT_TRUE(Form.isVisible());
  Form.CancelBitBtn.click();

  LoadIni("[timetable]\nfile=\ncycle=60\nslot=00:00 qrss text=1\n");
  Form.show();
  EXPECT_TRUE(Said().contains("vorel.ini line 2 [timetable] file=: names no file")) << Said().toStdString();
  EXPECT_TRUE(Said().contains("vorel.ini line 4 [timetable] slot=00:00 qrss text=1: stands beside file=")) << Said().toStdString();
  Form.CancelBitBtn.click();
}

TEST_F(TimetableDialogTest, ANamedFileThatCannotBeWrittenIsSaid) {
  // The folder is not created by the test, and OK does not make it: a missing file is created, a
  // missing folder is an error.
  LoadIni("[timetable]\nfile=missing-folder/hour.ini\n[digital]\ncall=G4ABC\ngrid=IO91\ndbm=37\n");
  Form.show();
  EXPECT_EQ(Form.SlotTable.rowCount(), 0);
  testing::Type(Form.CycleEdit, "60");
  Form.AddBitBtn.click();
  Cell(0, 0).setText("00:00");
  Cell(0, 1).setText("qrss");
  Form.OkBitBtn.click();
  EXPECT_TRUE(Form.isVisible());
  ASSERT_EQ(Box.Messages.size(), 1u);
  // The message begins with the full path and goes on with a reason that is not compared.
  EXPECT_TRUE(Box.Messages[0].Text.startsWith(QString::fromStdString((Dir / "missing-folder/hour.ini").string()) +
                                              " could not be saved : "))
      << Box.Messages[0].Text.toStdString();
  // As with a failed save of vorel.ini, the row typed stays in the table.
  EXPECT_EQ(RowShown(0), "00:00|qrss|");
  Form.CancelBitBtn.click();
}

}  // namespace
}  // namespace vorel
