#pragma once

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/SideConfig.h"
#include "timetable/Timetable.h"
#include "timetable/TimetableChecks.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// A table cell's editor hands each key typed (or mode chosen) on, so the
// checks follow the typing and not only the end of an edit. The mode column's
// editor lists the modes and still takes any word typed.
class TypedCellDelegate final : public QStyledItemDelegate {
 public:
  explicit TypedCellDelegate(int modeColumn, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), FModeColumn(modeColumn) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int FModeColumn;
};

// Setup > Timetable: the [timetable] of vorel.ini (or of the file its file=
// names) as a table of slots, one row each: its start MM:SS into the cycle,
// its mode and its options, as a slot= line writes them. The cycle's
// minutes above; whether the timetable is what the beacon sends
// (enabled=) in the box at the top. Every change is checked as it is typed,
// by the rules the file is read with and the checks before a start, each
// message naming its row ("Timetable line 3 slot=..."): what stops the
// timetable in red, the planner's warnings after it. OK stores nothing
// while anything is refused; it writes only what changed, keeping the
// file's comments; a file that cannot be written keeps the dialog open with
// everything as typed. Cancel changes nothing.
class TTimetableForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TTimetableForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();
  void CancelBitBtnClick();
  void AddBitBtnClick();     // an empty row after the current one
  void RemoveBitBtnClick();  // the current row

  // The table's columns.
  enum Column : int { StartColumn = 0, ModeColumn = 1, OptionsColumn = 2 };

  QGridLayout Layout;
  QCheckBox EnabledCheckBox;
  QLabel CycleLabel;
  QLineEdit CycleEdit;
  QLabel FileLabel;  // where the slots are kept
  QTableWidget SlotTable;
  QWidget RowButtons;
  QHBoxLayout RowButtonLayout;  // after RowButtons, which holds it
  QPushButton AddBitBtn;
  QPushButton RemoveBitBtn;
  QLabel MessageLabel;  // what is refused, then the warnings; red while anything is refused
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;

 private:
  // The table read as a timetable: each row that holds anything is a slot
  // named by its row, a row that cannot be read is in Problems.
  struct Entered {
    timetable::Timetable Table{};
    std::vector<std::string> RowNames{};  // "Timetable line 3 slot=...", per row read
  };
  Entered Read() const;
  // What the checks find in the table as read.
  timetable::TimetableCheck CheckOf(const Entered& entered) const;
  std::string RowText(int row) const;
  void ShowChecks();
  void FillRows(const std::vector<std::string>& slotTexts);
  // Where the slots are written: vorel.ini's [timetable], or the file file= names.
  settings::SideConfig& SlotSide() { return FSlotPath ? FSlotFile : FContext.Side; }
  // The slot= values as they stand in that section.
  std::vector<std::string> WrittenSlots() const;
  bool EnabledWritten() const;
  // The cycle and slots written to the named file; false after an "Error".
  bool SaveSlotFile();

  TypedCellDelegate FDelegate;
  std::optional<std::filesystem::path> FSlotPath;  // the file [timetable] file= names
  settings::SideConfig FSlotFile;                  // that file as loaded
  std::string FSlotFileRefused;  // why it cannot be written over, when it was refused
  bool FFilling = false;         // the rows are being filled: no check per cell
};

}  // namespace vorel::ui
