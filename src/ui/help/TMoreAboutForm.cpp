/*
 * Lays out the help index from one table and runs it as a modal dialog that steps aside for the
 * pages it opens. The constructor turns each table row into a label, and a click on it calls the
 * row's handler, which passes a topic number to ShowHelpPage. That hides the index, runs the
 * shared page window and sets FPageClosed, by which exec tells a visit to a page from a real
 * close.
 */
#include "ui/help/TMoreAboutForm.h"

#include <QApplication>

#include "ui/help/DialogLook.h"

namespace vorel::ui {
namespace {

// A row's position in Entries is both its index in EntryLabels and its line on screen, so the
// table and that array must keep the same length.
struct IndexEntry {
  const char* Heading;  // on the left of the first entry of its group
  const char* Name;
  const char* Caption;
  const char* Hint;
  // Null marks a row that cannot be clicked; its Hint is then not read and may be null too.
  void (TMoreAboutForm::*Click)();
};

// The hints are as the program has always shown them: two spaces in most,
// one in the DFCW, CW ID and Sync. entries.
constexpr std::array<IndexEntry, 25> Entries{{
    {"Setup :", "ComLabel", "- Port", "Click  for more", &TMoreAboutForm::ComLabelClick},
    {nullptr, "SpeedLabel", "- Speed", "Click  for more", &TMoreAboutForm::SpeedLabelClick},
    {nullptr, "TextLabel", "- Text", "Click  for more", &TMoreAboutForm::TextLabelClick},
    {nullptr, "RepeatLabel", "- Repeat", "Click  for more", &TMoreAboutForm::RepeatLabelClick},
    {nullptr, "QskLabel", "- QSK", "Click  for more", &TMoreAboutForm::QskLabelClick},
    {nullptr, "RatioLabel", "- Mode", "Click  for more", &TMoreAboutForm::RatioLabelClick},
    {nullptr, "AlarmLabel", "- Alarm", "Click  for more", &TMoreAboutForm::AlarmLabelClick},
    {nullptr, "ToneLabel", "- Sound", "Click  for more", &TMoreAboutForm::ToneLabelClick},
    {nullptr, "DfcwLabel", "- DFCW", "Click for more", &TMoreAboutForm::DfcwLabelClick},
    {nullptr, "CwIdLabel", "- CW ID", "Click for more", &TMoreAboutForm::CwIdLabelClick},
    {nullptr, "SyncLabel", "- Sync.", "Click for more", &TMoreAboutForm::SyncLabelClick},
    {nullptr, "AudioLabel", "- Audio", "Click  for more", &TMoreAboutForm::AudioLabelClick},
    {nullptr, "DigitalLabel", "- Digital", "Click  for more", &TMoreAboutForm::DigitalLabelClick},
    {nullptr, "TimetableLabel", "- Timetable", "Click  for more", &TMoreAboutForm::TimetableLabelClick},
    {"Text :", "Text10Label", "- Text1 ... Text 10", "Click  for more", &TMoreAboutForm::Text10LabelClick},
    {"Start :", "NowLabel", "- Now", "Click  for more", &TMoreAboutForm::NowLabelClick},
    {nullptr, "LaterLabel", "- Later", "Click  for more", &TMoreAboutForm::LaterLabelClick},
    {nullptr, "TestLabel", "- Test", "Click  for more", &TMoreAboutForm::TestLabelClick},
    {nullptr, "QsoLabel", "- QSO", "Click  for more", &TMoreAboutForm::QsoLabelClick},
    {nullptr, "PreviewLabel", "- Preview", "Click  for more", &TMoreAboutForm::PreviewLabelClick},
    {nullptr, "StartTimetableLabel", "- Timetable", "Click  for more", &TMoreAboutForm::StartTimetableLabelClick},
    {"Help :", "CopyrightLabel", "- Copyright", "Click  for more", &TMoreAboutForm::CopyrightLabelClick},
    {nullptr, "AboutLabel", "- About", "Click  for more", &TMoreAboutForm::AboutLabelClick},
    {nullptr, "InterfaceLabel", "- Interface", "Click  for more", &TMoreAboutForm::InterfaceLabelClick},
    {nullptr, "MoreAboutLabel", "- More about", nullptr, nullptr},
}};

constexpr int Top = 8;
constexpr int RowHeight = 25;
constexpr int HeadingX = 8;
constexpr int EntryX = 85;
// 85 + 132 = 217, which leaves 8 pixels free in the 225 wide window, the same margin as HeadingX
// on the left.
constexpr int EntryWidth = 132;

}  // namespace

TMoreAboutForm::TMoreAboutForm(TMore2Form& more2Form, QWidget* parent)
    : QDialog(parent), CancelBitBtn(this), FMore2Form(more2Form) {
  setWindowTitle(QStringLiteral("More about"));
  setFixedSize(225, 615 + 5 * RowHeight);  // five rows more than the first index had
  QFont headingFont = font();
  headingFont.setBold(true);

  auto placeHeading = [&](QLabel& label, const char* text, int row) {
    label.setParent(this);
    label.setText(QString::fromLatin1(text));
    label.setFont(headingFont);
    label.setGeometry(HeadingX, Top + row * RowHeight, EntryX - HeadingX, RowHeight);
  };
  // Counts the headings placed so far. The four groups take slots 0 to 3 and Exit takes slot 4, so
  // another group needs a larger HeadingLabels.
  std::size_t heading = 0;
  for (std::size_t row = 0; row < Entries.size(); ++row) {
    const IndexEntry& entry = Entries[row];
    ClickLabel& label = EntryLabels[row];
    label.setParent(this);
    label.setObjectName(QString::fromLatin1(entry.Name));
    label.setText(QString::fromLatin1(entry.Caption));
    label.setIndent(6);
    label.setGeometry(EntryX, Top + static_cast<int>(row) * RowHeight, EntryWidth, RowHeight);
    if (entry.Click != nullptr) {
      QPalette gray = label.palette();
      gray.setColor(QPalette::Window, QColor(128, 128, 128));
      label.setPalette(gray);
      // A label does not fill its background by default; without this the gray would not show.
      label.setAutoFillBackground(true);
      label.setToolTip(QString::fromLatin1(entry.Hint));
      label.setCursor(Qt::PointingHandCursor);
      label.OnClick = [this, click = entry.Click] { (this->*click)(); };
    }
    if (entry.Heading != nullptr)
      placeHeading(HeadingLabels[heading++], entry.Heading, static_cast<int>(row));
  }
  // "Exit" is a heading of its own below the last entry; it has a hint but no page.
  QLabel& exitHeading = HeadingLabels[heading];
  // Row 25, one past the last entry: its top is 8 + 25 * 25 = 633 in a window 740 high.
  placeHeading(exitHeading, "Exit", static_cast<int>(Entries.size()));
  exitHeading.setToolTip(QStringLiteral("Click  for help"));

  SetUpBitBtn(CancelBitBtn, BitBtnKind::Cancel);
  const QSize button = CancelBitBtn.sizeHint().expandedTo(CancelBitBtn.minimumSize());
  CancelBitBtn.setGeometry((width() - button.width()) / 2, height() - button.height() - 14, button.width(),
                           button.height());
  connect(&CancelBitBtn, &QPushButton::clicked, this, &TMoreAboutForm::CancelBitBtnClick);
}

int TMoreAboutForm::exec() {
  // Hiding the index for a page ends the dialog's modal loop; the index is
  // modal again once the page closes, until Cancel or the close command.
  int result = 0;
  do {
    // Cleared before each pass, so that Cancel after a page has been read ends the loop.
    FPageClosed = false;
    result = QDialog::exec();
  } while (FPageClosed);
  return result;
}

// Runs inside the modal loop of exec. hide() tells that loop to end, but it cannot return before
// this handler does, so the page has closed and FPageClosed is set by the time exec tests it.
void TMoreAboutForm::ShowHelpPage(std::uint8_t topic) {
  hide();
  // Must precede exec, as the page window builds its text from the topic when it is shown.
  FMore2Form.HelpTopic = topic;
  FMore2Form.exec();
  FPageClosed = true;
}

}  // namespace vorel::ui
