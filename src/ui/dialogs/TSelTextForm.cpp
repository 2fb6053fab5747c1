/*
 * Lets the user pick one of ten stored texts, shown in shortened form with their sending times.
 * Each showing refills the rows from the settings and checks the row selected there. A click on a
 * label arrives through the event filter and moves the check mark, but the setting changes only
 * when OK reads the radio buttons. Rows are numbered from 1 as in the settings, while the array
 * starts at 0, hence the repeated i - 1.
 */
#include "ui/dialogs/TSelTextForm.h"

#include <QEvent>

#include "core/TextConv.h"
#include "core/Timing.h"
#include "transmit/Latin1.h"

namespace vorel::ui {

namespace {

constexpr int RowCount = 10;

// The original captions, irregular spacing included.
constexpr std::array<const char*, RowCount> RowCaptions = {
    "Text 1  :", "Text 2  :", "Text 3  :", "Text 4  :", "Text 5  :",
    "Text6  :",  "Text7  :",  "Text 8  :", "Text 9  :", "Text 10 :"};

// Texts of 40 characters and more are cut to 36 and " ...".
QString ShortText(std::string_view text) {
  // 39 characters are shown whole; 40 become 36 plus the four of the suffix, so no row shows more
  // than 40.
  if (text.size() < 40) return transmit::FromLatin1(text);
  return transmit::FromLatin1(text.substr(0, 36)) + QStringLiteral(" ...");
}

}  // namespace

TSelTextForm::TSelTextForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Select Text"));
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  for (int i = 1; i <= RowCount; ++i) {
    Row& row = Rows[static_cast<std::size_t>(i - 1)];
    const QString n = QString::number(i);
    row.TLabel.setObjectName(QStringLiteral("T%1Label").arg(n));
    row.TextLabel.setObjectName(QStringLiteral("Text%1Label").arg(n));
    row.RadioButton.setObjectName(QStringLiteral("T%1RadioButton").arg(n));
    row.DurLabel.setObjectName(QStringLiteral("Dur%1Label").arg(n));
    row.TLabel.setText(QString::fromLatin1(RowCaptions[static_cast<std::size_t>(i - 1)]));
    row.TLabel.setFixedWidth(80);
    row.TextLabel.setFixedWidth(520);
    // Without this QLabel would guess the format, and a text containing something like a tag could
    // be drawn as rich text instead of as typed.
    row.TextLabel.setTextFormat(Qt::PlainText);
    const QString hint = QStringLiteral("Click here to select Text %1").arg(n);
    row.TLabel.setToolTip(hint);
    row.TextLabel.setToolTip(hint);
    row.RadioButton.setToolTip(hint);
    // QLabel has no clicked signal, so the mouse events of both labels are watched in eventFilter.
    row.TLabel.installEventFilter(this);
    row.TextLabel.installEventFilter(this);
    Layout.addWidget(&row.TLabel, i - 1, 0);
    Layout.addWidget(&row.TextLabel, i - 1, 1);
    Layout.addWidget(&row.RadioButton, i - 1, 2);
    Layout.addWidget(&row.DurLabel, i - 1, 3);
  }
  Layout.addWidget(&ButtonBar(), RowCount, 0, 1, 4);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TSelTextForm::FormActivate() {
  const settings::KeyerSettings& s = FContext.Settings;
  // The range check also protects the index: a stored 0 minus 1u would wrap to a huge unsigned
  // number. A number out of range leaves the radio buttons as they are.
  if (s.SelectedText >= 1 && s.SelectedText <= RowCount)
    Rows[s.SelectedText - 1u].RadioButton.setChecked(true);
  for (int i = 1; i <= RowCount; ++i) {
    Row& row = Rows[static_cast<std::size_t>(i - 1)];
    const std::string_view text = s.Text(i).View();
    row.TextLabel.setText(ShortText(text));
    // Worked out anew at each showing, because the text, dot length and gap it depends on are
    // settings that may have changed since the last one.
    const std::int32_t seconds = core::TextDuration(text, s.DotLengthMs, s.KeyGapMs, 0, s.Timing());
    row.DurLabel.setText(QStringLiteral("(") + transmit::FromLatin1(core::FormatDuration(seconds)) +
                         QStringLiteral(")"));
  }
  FSavedSelectedText = s.SelectedText;
  OkBitBtn.setFocus();
  FContext.Run.DialogCancelled = false;
}

bool TSelTextForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    for (int i = 1; i <= RowCount; ++i) {
      const Row& row = Rows[static_cast<std::size_t>(i - 1)];
      if (watched == &row.TLabel || watched == &row.TextLabel) LabelClick(i);
    }
  }
  return TSettingsDialog::eventFilter(watched, event);
}

void TSelTextForm::LabelClick(int row) {
  // The radio buttons share one parent, so Qt unchecks the others by itself. The index is not
  // checked: row has to be 1 to 10.
  Rows[static_cast<std::size_t>(row - 1)].RadioButton.setChecked(true);
}

// If no button is checked, the loop runs out and the setting keeps its old value.
void TSelTextForm::OkBitBtnClick() {
  for (int i = 1; i <= RowCount; ++i) {
    if (Rows[static_cast<std::size_t>(i - 1)].RadioButton.isChecked()) {
      FContext.Settings.SelectedText = static_cast<std::uint8_t>(i);
      return;
    }
  }
}

void TSelTextForm::CancelBitBtnClick() {
  FContext.Settings.SelectedText = FSavedSelectedText;
  FContext.Run.DialogCancelled = true;
}

}  // namespace vorel::ui
