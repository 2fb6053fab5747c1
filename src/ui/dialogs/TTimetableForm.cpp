/*
 * Edits the timetable's cycle and slots in a table and checks them while they are typed.
 * FormActivate loads them from vorel.ini, or from the separate file that its file= names. A change
 * in the controls leads to ShowChecks, where Read turns the controls into a timetable with its
 * problems and CheckOf adds what the plan and the stored files refuse. OK takes the same two
 * steps, stops at any refusal and otherwise writes only what changed. FFilling is set while the
 * code itself changes cells, so that itemChanged does not start the checks halfway.
 */
#include "ui/dialogs/TTimetableForm.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStringList>
#include <algorithm>

#include "core/TextConv.h"
#include "digital/DigitalMode.h"
#include "timetable/TimetablePlan.h"
#include "timetable/TimetableReader.h"
#include "transmit/Latin1.h"

namespace vorel::ui {

namespace {

constexpr int MessageWidthPx = 560;
constexpr const char* CycleChoices = "10, 15, 20, 30, 60, 120 ... 1440";
// Rows are named as the file's lines are, by their number in the table.
constexpr const char* RowsSource = "Timetable";

// A cell that was never set has no item; it reads as empty, the same as a blank one.
std::string CellText(const QTableWidgetItem* item) {
  return item == nullptr ? std::string() : std::string(core::TrimSpaces(transmit::ToLatin1(item->text())));
}

}  // namespace

// Commits each change while the editor is still open, so itemChanged fires and the checks follow
// the typing instead of waiting for the cell to be left. The mode column gets an editable list: a
// word can be picked or typed, and NoInsert keeps typed words out of the list.
QWidget* TypedCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  auto* self = const_cast<TypedCellDelegate*>(this);  // commitData is a signal, so not const
  if (index.column() == FModeColumn) {
    auto* modes = new QComboBox(parent);
    modes->setEditable(true);
    modes->setInsertPolicy(QComboBox::NoInsert);
    modes->addItems({QStringLiteral("qrss"), QStringLiteral("dfcw"), QStringLiteral("fskcw")});
    for (const digital::DigitalMode mode : digital::AllDigitalModes) modes->addItem(QString::fromLatin1(digital::ModeWord(mode)));
    connect(modes, &QComboBox::currentTextChanged, self, [self, modes] { emit self->commitData(modes); });
    return modes;
  }
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  // textEdited fires for the user's typing only, not when the cell's text is loaded into the
  // editor.
  if (auto* line = qobject_cast<QLineEdit*>(editor))
    connect(line, &QLineEdit::textEdited, self, [self, line] { emit self->commitData(line); });
  return editor;
}

TTimetableForm::TTimetableForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      EnabledCheckBox(QStringLiteral("Send the timetable (Start - Now follows it)")),
      CycleLabel(QStringLiteral("Cycle (minutes) :")),
      SlotTable(0, 3),
      AddBitBtn(QStringLiteral("Add slot")),
      RemoveBitBtn(QStringLiteral("Remove slot")),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")),
      FDelegate(ModeColumn) {
  setWindowTitle(QStringLiteral("Timetable"));
  EnabledCheckBox.setToolTip(QStringLiteral("on: Start - Now and vorel-cli run send these slots, one after the other"));
  CycleEdit.setToolTip(QStringLiteral("the minutes of the cycle, a divisor of a day (") +
                       QString::fromLatin1(CycleChoices) + QStringLiteral("), from 00:00 UTC"));
  CycleLabel.setToolTip(CycleEdit.toolTip());
  SlotTable.setObjectName(QStringLiteral("SlotTable"));
  SlotTable.setHorizontalHeaderLabels({QStringLiteral("Start (MM:SS)"), QStringLiteral("Mode"), QStringLiteral("Options")});
  SlotTable.horizontalHeader()->setStretchLastSection(true);
  SlotTable.setColumnWidth(StartColumn, 110);
  SlotTable.setColumnWidth(ModeColumn, 110);
  SlotTable.setMinimumSize(MessageWidthPx, 220);
  // The table does not take ownership of its delegate, which is a member of this dialog.
  SlotTable.setItemDelegate(&FDelegate);
  SlotTable.setToolTip(QStringLiteral(
      "Start: minutes:seconds into the cycle. Mode: qrss, dfcw, fskcw, wspr-2, fst4w-120, -300, -900, -1800.\n"
      "Options: qrss, fskcw: ratio= dot= text= startid= stopid=; dfcw: variant= dot= gap= text= startid= stopid=;\n"
      "digital: call= grid= dbm= audio_hz=. What a slot does not say comes from the settings."));
  MessageLabel.setObjectName(QStringLiteral("MessageLabel"));
  MessageLabel.setWordWrap(true);
  MessageLabel.setTextFormat(Qt::PlainText);
  MessageLabel.setMinimumWidth(MessageWidthPx);
  MessageLabel.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  RowButtons.setLayout(&RowButtonLayout);
  RowButtonLayout.setContentsMargins(0, 0, 0, 0);
  RowButtonLayout.addWidget(&AddBitBtn);
  RowButtonLayout.addWidget(&RemoveBitBtn);
  RowButtonLayout.addStretch();
  for (QPushButton* button : {&AddBitBtn, &RemoveBitBtn}) button->setAutoDefault(false);  // Enter is OK's

  setLayout(&Layout);
  Layout.addWidget(&EnabledCheckBox, 0, 0, 1, 2);
  Layout.addWidget(&CycleLabel, 1, 0);
  Layout.addWidget(&CycleEdit, 1, 1);
  Layout.addWidget(&FileLabel, 2, 0, 1, 2);
  Layout.addWidget(&SlotTable, 3, 0, 1, 2);
  Layout.addWidget(&RowButtons, 4, 0, 1, 2);
  Layout.addWidget(&MessageLabel, 5, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), 6, 0, 1, 2);
  Layout.setRowStretch(3, 1);

  connect(&CycleEdit, &QLineEdit::textChanged, this, [this] { ShowChecks(); });
  connect(&EnabledCheckBox, &QCheckBox::stateChanged, this, [this] { ShowChecks(); });
  connect(&SlotTable, &QTableWidget::itemChanged, this, [this] {
    if (!FFilling) ShowChecks();
  });
  connect(&AddBitBtn, &QPushButton::clicked, this, &TTimetableForm::AddBitBtnClick);
  connect(&RemoveBitBtn, &QPushButton::clicked, this, &TTimetableForm::RemoveBitBtnClick);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

// Takes the slots from the named file if there is one, else from vorel.ini, as they are held in
// memory. Keys match in any case, so Slot= counts as well.
std::vector<std::string> TTimetableForm::WrittenSlots() const {
  const settings::SideConfig& side = FSlotPath ? FSlotFile : FContext.Side;
  std::vector<std::string> slotTexts;
  for (const settings::SideConfig::Entry& entry : side.Entries(timetable::TimetableSection))
    if (QString::fromStdString(entry.Key).compare(QStringLiteral("slot"), Qt::CaseInsensitive) == 0)
      slotTexts.push_back(entry.Value);
  return slotTexts;
}

bool TTimetableForm::EnabledWritten() const {
  return FContext.Side.Value(timetable::TimetableSection, "enabled") == "1";
}

void TTimetableForm::FormActivate() {
  CloseAllowed = true;
  const std::string named = FContext.Side.Value(timetable::TimetableSection, "file");
  // Cleared first, because the dialog can be shown again after file= has changed or gone; a path
  // left over would make WrittenSlots read the wrong place.
  FSlotPath.reset();
  FSlotFile = {};
  FSlotFileRefused.clear();
  if (!named.empty()) {
    const std::filesystem::path path(named);
    FSlotPath = path.is_absolute() ? path : FContext.Folder / path;
    // A file not there yet is made by OK; one refused is never written over.
    if (!FSlotFile.Load(*FSlotPath)) FSlotFileRefused = FSlotFile.Refusal();
  }
  FileLabel.setText(QStringLiteral("Slots kept in : ") +
                    QString::fromStdString(FSlotPath ? FSlotPath->string() : settings::SideConfigFileName));
  // enabled= as written: neither 1 nor 0 shows neither, until a choice mends it.
  const std::string enabled = FContext.Side.Value(timetable::TimetableSection, "enabled");
  // An empty value counts as off. So "1" gives a ticked box, "0" or nothing an unticked one, and
  // "yes" a three-state box shown partly checked. OkBitBtnClick later asks isTristate to learn
  // that the written value was neither.
  EnabledCheckBox.setTristate(enabled != "1" && enabled != "0" && !enabled.empty());
  EnabledCheckBox.setCheckState(enabled == "1"   ? Qt::Checked
                                : EnabledCheckBox.isTristate() ? Qt::PartiallyChecked
                                                              : Qt::Unchecked);
  CycleEdit.setText(QString::fromStdString(SlotSide().Value(timetable::TimetableSection, "cycle")));
  FillRows(WrittenSlots());
  // Needed even if setting the cycle's text has already run the checks: that was before FillRows,
  // with the rows of the last showing, and FillRows itself sets off none.
  ShowChecks();
}

void TTimetableForm::FillRows(const std::vector<std::string>& slotTexts) {
  FFilling = true;
  SlotTable.setRowCount(static_cast<int>(slotTexts.size()));
  for (std::size_t i = 0; i < slotTexts.size(); ++i) {
    // Start and mode are the first two words, the options the rest as written.
    const std::string& text = slotTexts[i];
    std::string words[3];
    std::size_t at = 0;
    // "05:00  qrss ratio=3 dot=6" gives "05:00", "qrss" and "ratio=3 dot=6". Where a word ends the
    // text, find_first_of returns npos and min makes it the text's size, so at stays usable for
    // the next step. A text of one word leaves the other two cells empty.
    for (int w = 0; w < 2; ++w) {
      const std::size_t from = text.find_first_not_of(" \t", at);
      if (from == std::string::npos) break;
      at = std::min(text.find_first_of(" \t", from), text.size());
      words[w] = text.substr(from, at - from);
    }
    words[2] = std::string(core::TrimSpaces(at < text.size() ? std::string_view(text).substr(at) : ""));
    // The table owns the items it is given and deletes those they replace.
    for (int column = 0; column < 3; ++column)
      SlotTable.setItem(static_cast<int>(i), column, new QTableWidgetItem(transmit::FromLatin1(words[column])));
  }
  FFilling = false;
}

// Joins the cells again with single spaces, the reverse of FillRows. Blank cells are skipped:
// 05:00, no mode and ratio=3 give "05:00 ratio=3", and ReadSlot gets it in that form.
std::string TTimetableForm::RowText(int row) const {
  std::string text;
  for (int column = 0; column < 3; ++column) {
    const std::string cell = CellText(SlotTable.item(row, column));
    if (!cell.empty()) text.append(text.empty() ? "" : " ").append(cell);
  }
  return text;
}

// Builds the timetable from the controls and changes no setting. Problems are collected instead of
// ending at the first, so the message can list them together. A slot with problems is left out of
// Slots, but its name stays in RowNames, indexed by table row, so that ShowChecks can still colour
// it.
TTimetableForm::Entered TTimetableForm::Read() const {
  Entered e;
  e.Table.Source = RowsSource;
  e.Table.Enabled = EnabledCheckBox.checkState() == Qt::Checked;
  e.RowNames.resize(static_cast<std::size_t>(SlotTable.rowCount()));
  const std::string cycle(core::TrimSpaces(transmit::ToLatin1(CycleEdit.text())));
  bool anyRow = false;
  for (int row = 0; row < SlotTable.rowCount(); ++row) anyRow = anyRow || !RowText(row).empty();
  // Tested first, because DigitsInRange throws on an empty text, and ShowChecks gets here from
  // signals, outside the catch in Press.
  if (cycle.empty()) {
    // Nothing to place: an empty table that is not sent is no timetable at all.
    if (anyRow || e.Table.Enabled)
      e.Table.Problems.push_back(std::string("Cycle : give the cycle's minutes (") + CycleChoices + ")");
  } else if (const auto minutes = DigitsInRange(cycle, 1, timetable::DayMinutes);
             minutes && timetable::CycleAllowed(*minutes)) {
    e.Table.CycleMinutes = *minutes;
  } else {
    e.Table.Problems.push_back("Cycle : " + cycle + " is not a cycle of whole minutes that divides a day (" +
                               CycleChoices + ")");
  }
  for (int row = 0; row < SlotTable.rowCount(); ++row) {
    const std::string text = RowText(row);
    if (text.empty()) continue;  // a row added and left empty holds no slot
    timetable::SlotRead read = timetable::ReadSlot(text);
    read.Parsed.FileLine = static_cast<std::size_t>(row) + 1;
    const std::string name = timetable::SlotName(e.Table, read.Parsed);
    e.RowNames[static_cast<std::size_t>(row)] = name;
    for (const std::string& why : read.Problems) e.Table.Problems.push_back(name + ": " + why);
    if (!read.Problems.empty()) continue;
    e.Table.Slots.push_back(std::move(read.Parsed));
  }
  if (e.Table.Enabled && !anyRow) e.Table.Problems.emplace_back("Slots : add at least one slot to send");
  return e;
}

timetable::TimetableCheck TTimetableForm::CheckOf(const Entered& e) const {
  const timetable::Plan plan = timetable::PlanTimetable(e.Table, FContext.Settings, FContext.Side);
  timetable::TimetableCheck check = timetable::CheckTimetable(e.Table, plan);
  if (EnabledCheckBox.checkState() == Qt::PartiallyChecked)
    check.Refusals.insert(check.Refusals.begin(),
                          "Send the timetable : vorel.ini has enabled=" +
                              FContext.Side.Value(timetable::TimetableSection, "enabled") +
                              "; tick the box to send it or clear it");
  // Also put at the front, and after the tick box's refusal, so a file that would not load heads
  // the list. While it stands, OK stops at its refusals and never reaches SaveSlotFile, which
  // would write over that file.
  if (!FSlotFileRefused.empty()) check.Refusals.insert(check.Refusals.begin(), FSlotFileRefused);
  const auto names = [](const settings::SideConfig::Entry& entry) {
    return QString::fromStdString(entry.Key).compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0;
  };
  // Looks for the key and not for FSlotPath, which an empty file= leaves unset.
  if (std::ranges::any_of(FContext.Side.Entries(timetable::TimetableSection), names)) {
    // What vorel.ini's own [timetable] holds beside file= (a cycle or slots
    // left there, a file= that names none) stops it too.
    const std::string own = std::string(settings::SideConfigFileName) + " ";
    // Only problems that start with vorel.ini's name are taken over. The cycle and slots being
    // edited are judged by Read as they are typed, so their stored state must not count here.
    for (const std::string& problem : timetable::ReadTimetable(FContext.Side, FContext.Folder).Problems)
      if (problem.starts_with(own)) check.Refusals.push_back(problem);
  }
  return check;
}

void TTimetableForm::ShowChecks() {
  const Entered e = Read();
  const timetable::TimetableCheck check = CheckOf(e);
  // A row that any refusal names is red (the other of two at one instant too), the others as usual.
  for (int row = 0; row < SlotTable.rowCount(); ++row) {
    const std::string& name = e.RowNames[static_cast<std::size_t>(row)];
    // An empty name marks an empty row. find() on an empty string matches in every refusal, so
    // without the first test such a row would turn red as soon as anything is refused.
    const bool refused = !name.empty() && std::ranges::any_of(check.Refusals, [&](const std::string& refusal) {
      return refusal.find(name) != std::string::npos;
    });
    // Setting a colour fires itemChanged too; without the flag ShowChecks would be started again
    // from inside itself.
    FFilling = true;
    for (int column = 0; column < 3; ++column)
      if (QTableWidgetItem* item = SlotTable.item(row, column))
        item->setForeground(refused ? QBrush(Qt::red) : SlotTable.palette().text());
    FFilling = false;
  }
  // What stops the timetable first, in red; the warnings after it.
  QStringList lines;
  for (const std::string& refusal : check.Refusals) lines << QString::fromStdString(refusal);
  for (const std::string& warning : check.Warnings) lines << QStringLiteral("Warning : ") + QString::fromStdString(warning);
  // An empty table that is not sent has no refusals and no cycle either, so it gets no summary.
  if (check.Refusals.empty() && e.Table.CycleMinutes > 0)
    lines << QStringLiteral("%1 slot(s) in a cycle of %2 min., each ending before the next")
                 .arg(e.Table.Slots.size())
                 .arg(e.Table.CycleMinutes);
  QPalette palette = MessageLabel.palette();
  palette.setColor(QPalette::WindowText, check.Refusals.empty() ? QColor(Qt::black) : QColor(Qt::red));
  MessageLabel.setPalette(palette);
  MessageLabel.setText(lines.join('\n'));
}

void TTimetableForm::AddBitBtnClick() {
  // currentRow is -1 while no cell is current, and the new row then goes to the end. With row 2
  // current it becomes row 3, and the rows below move down.
  const int row = SlotTable.currentRow() < 0 ? SlotTable.rowCount() : SlotTable.currentRow() + 1;
  FFilling = true;
  SlotTable.insertRow(row);
  // The cells need real items although they are empty: editItem below takes one, and ShowChecks
  // colours only cells that have one.
  for (int column = 0; column < 3; ++column) SlotTable.setItem(row, column, new QTableWidgetItem());
  FFilling = false;
  SlotTable.setCurrentCell(row, StartColumn);
  SlotTable.editItem(SlotTable.item(row, StartColumn));
  ShowChecks();
}

void TTimetableForm::RemoveBitBtnClick() {
  if (SlotTable.currentRow() < 0) return;
  SlotTable.removeRow(SlotTable.currentRow());
  // Removing a row changes no item, so itemChanged stays silent and the checks are run from here.
  ShowChecks();
}

// Needs FSlotPath to be set, which the caller tests first. The failure is reported here, but
// putting FSlotFile back is left to the caller.
bool TTimetableForm::SaveSlotFile() {
  std::error_code error;
  if (FSlotFile.Save(*FSlotPath, error)) return true;
  ShowError(QString::fromStdString(FSlotPath->string()) + QStringLiteral(" could not be saved : ") +
            QString::fromStdString(error.message()));
  return false;
}

// Reads and checks the controls afresh, then saves in up to two steps: the slot file, if one is
// named, and after it vorel.ini. When a save fails, the copy in memory goes back to what it was
// before that step and the dialog stays open.
void TTimetableForm::OkBitBtnClick() {
  CloseAllowed = true;
  const Entered e = Read();
  const timetable::TimetableCheck check = CheckOf(e);
  if (!check.Refusals.empty()) {
    QStringList refusals;
    for (const std::string& refusal : check.Refusals) refusals << QString::fromStdString(refusal);
    ShowError(refusals.join('\n'));
    CloseAllowed = false;
    return;
  }
  std::vector<std::string> slotTexts;
  for (const timetable::Slot& slot : e.Table.Slots) slotTexts.push_back(timetable::SlotText(slot));
  std::vector<std::string> written;
  // Stored slots are brought into the form SlotText gives the rows, so that both sides compare
  // alike. One that cannot be read is compared as its raw text.
  for (const std::string& text : WrittenSlots()) {
    const timetable::SlotRead read = timetable::ReadSlot(text);
    written.push_back(read.Problems.empty() ? timetable::SlotText(read.Parsed) : text);
  }
  // No cycle becomes an empty text, which equals an empty stored cycle. The comparison is by text,
  // so a stored "060" differs from "60" and counts as a change.
  const std::string cycle = e.Table.CycleMinutes > 0 ? std::to_string(e.Table.CycleMinutes) : std::string();
  const bool slotsSame =
      slotTexts == written && cycle == std::string(core::TrimSpaces(SlotSide().Value(timetable::TimetableSection, "cycle")));
  // A three-state box means that enabled= held neither 1 nor 0. Once it is cleared, both Enabled
  // and EnabledWritten are false, and without the isTristate test the odd value would be taken as
  // unchanged and stay in the file.
  const bool enabledSame = e.Table.Enabled == EnabledWritten() && !EnabledCheckBox.isTristate();
  if (slotsSame && enabledSame) return;  // an untouched file stays as it is

  settings::SideConfig& into = SlotSide();
  // A copy and not a reference, since into is the live object that the next steps change.
  const settings::SideConfig before = into;
  if (cycle.empty()) {
    // An empty table not sent: the timetable goes.
    into.SetValues(timetable::TimetableSection, "cycle", {});
    into.SetValues(timetable::TimetableSection, "slot", {});
  } else if (!slotsSame) {
    timetable::WriteTimetable(into, e.Table);
  }
  // Comes before any write to vorel.ini, so a failure here leaves that file alone.
  if (FSlotPath && !slotsSame && !SaveSlotFile()) {
    FSlotFile = before;
    CloseAllowed = false;
    return;
  }
  // vorel.ini is written if enabled= changed, or if it holds the changed slots itself.
  const bool sideChanged = !enabledSame || (!FSlotPath && !slotsSame);
  if (!sideChanged) return;
  if (!FContext.Side.Problem().empty()) {
    // Refused at loading, so never written over: the choice cannot be kept.
    if (!FSlotPath) FContext.Side = before;
    ShowError(QString::fromStdString(FContext.Side.Problem()));
    CloseAllowed = false;
    return;
  }
  // Without a slot file, Side already has the new slots in it, so the state to go back to is the
  // earlier copy. With one, Side is still untouched and is copied now.
  const settings::SideConfig sideBefore = FSlotPath ? FContext.Side : before;
  if (!enabledSame) FContext.Side.SetValue(timetable::TimetableSection, "enabled", e.Table.Enabled ? "1" : "0");
  if (FContext.SaveSideConfig()) return;
  // Not written: what the program holds stays as the file is, the dialog as typed.
  FContext.Side = sideBefore;
  CloseAllowed = false;
}

// Until OK the edits live in the controls alone, so there is nothing to restore. A refused OK may
// have cleared CloseAllowed, though, and Press would then keep the dialog open.
void TTimetableForm::CancelBitBtnClick() { CloseAllowed = true; }

}  // namespace vorel::ui
