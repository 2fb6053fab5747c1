/*
 * Edits a single text in place and shows how long it takes to send. The text lives in TextEdit
 * itself: OK merely validates it, and Cancel puts back the copy saved at activation. The duration
 * is worked out when the dialog is shown and again after each key released in the edit box.
 */
#include "ui/dialogs/TTextForm.h"

#include <QEvent>
#include <algorithm>

#include "core/TextConv.h"
#include "core/Timing.h"
#include "transmit/Latin1.h"

namespace vorel::ui {

namespace {
constexpr int TextCapacity = 70;
}

TTextForm::TTextForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  TextEdit.setMaxLength(TextCapacity);
  TextEdit.setValidator(&FUpperCase);
  TextEdit.setToolTip(QStringLiteral("Enter text (maximum 70 characters)"));
  TextEdit.setMinimumWidth(780);
  TextEdit.installEventFilter(this);
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&TextEdit, 0, 0, 1, 3);
  Layout.addWidget(&DurLabel, 1, 0, 1, 3);
  Layout.addWidget(&ButtonBar(), 2, 0, 1, 3);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TTextForm::ShowDuration() {
  const settings::KeyerSettings& s = FContext.Settings;
  const std::string text = FieldText(TextEdit);
  // Both identifications go at the start identification's speed, which the
  // CW ID dialog keeps equal to the stop identification's.
  const std::int32_t seconds = FContext.Run.EditingIdText
                                   ? core::TextDuration(text, 0, 0, s.StartId.Wpm, s.Timing())
                                   : core::TextDuration(text, s.DotLengthMs, s.KeyGapMs, 0, s.Timing());
  DurLabel.setText(QStringLiteral("duration : ") + transmit::FromLatin1(core::FormatDuration(seconds)));
}

void TTextForm::FormActivate() {
  CloseAllowed = true;
  FSavedText = TextEdit.text().left(TextCapacity);
  TextEdit.setFocus();
  FContext.Run.DialogCancelled = false;
  ShowDuration();
}

bool TTextForm::eventFilter(QObject* watched, QEvent* event) {
  // An event filter runs before the widget handles the event. On a key press the text would still
  // be the old one; by the release the edit box has taken the key in.
  if (watched == &TextEdit && event->type() == QEvent::KeyRelease) TextEditKeyUp();
  return TSettingsDialog::eventFilter(watched, event);
}

void TTextForm::TextEditKeyUp() {
  ShowDuration();
}

void TTextForm::OkBitBtnClick() {
  FContext.Run.DialogCancelled = false;
  CloseAllowed = true;
  const char invalid = core::FirstInvalidCwChar(FieldText(TextEdit));
  // A space is the answer for a text with nothing invalid in it.
  if (invalid == ' ') return;
  const QString c = transmit::FromLatin1(std::string_view(&invalid, 1));
  ShowError(c + QStringLiteral(" is an invalid CW character"));
  CloseAllowed = false;
  TextEdit.setFocus();
  // With nothing selected, the next key inserts at the cursor instead of replacing text. If the
  // refused character is the third one, indexOf gives 2 and the cursor lands between the second
  // and third.
  TextEdit.deselect();
  // Before the offending character; at the start when it is not found.
  TextEdit.setCursorPosition(static_cast<int>(std::max<qsizetype>(TextEdit.text().indexOf(c), 0)));
}

void TTextForm::CancelBitBtnClick() {
  // The caller reads TextEdit after Cancel as well, so the old text has to be back in the box.
  TextEdit.setText(FSavedText);
  FContext.Run.DialogCancelled = true;
  CloseAllowed = true;
}

}  // namespace vorel::ui
