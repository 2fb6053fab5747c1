/*
 * Edits the repeat count and the interval, two one-byte settings. Each showing loads both into the
 * fields and remembers them. OK checks and stores each field through StoreByte, and Cancel puts
 * the remembered values back.
 */
#include "ui/dialogs/TRepeatForm.h"

namespace vorel::ui {

TRepeatForm::TRepeatForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      RepeatLabel(QStringLiteral("Repeat text  ")),
      TimesLabel(QStringLiteral("time(s)")),
      IntervalLabel(QStringLiteral("Interval")),
      MinutesLabel(QStringLiteral("minute(s)")),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Repeat text"));
  for (QLineEdit* edit : {&RepeatEdit, &IntervalEdit}) {
    edit->setMaxLength(5);
    edit->setValidator(&FUpperCase);
    edit->setMaximumWidth(70);
  }
  RepeatEdit.setToolTip(
      QStringLiteral("Enter number of times that the text has to be repeated : 0 - 99  (0 = endless)"));
  IntervalEdit.setToolTip(QStringLiteral(
      "Enter interval in minutes  (0 = non-stop repeating, interval rounded up to the next minute)"));
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&RepeatLabel, 0, 0);
  Layout.addWidget(&RepeatEdit, 0, 1);
  Layout.addWidget(&TimesLabel, 0, 2);
  Layout.addWidget(&IntervalLabel, 1, 0);
  Layout.addWidget(&IntervalEdit, 1, 1);
  Layout.addWidget(&MinutesLabel, 1, 2);
  Layout.addWidget(&ButtonBar(), 2, 0, 1, 3);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TRepeatForm::FormActivate() {
  const settings::KeyerSettings& s = FContext.Settings;
  CloseAllowed = true;
  RepeatEdit.setText(QString::number(s.RepeatCount));
  IntervalEdit.setText(QString::number(s.RepeatInterval));
  FSavedRepeatCount = s.RepeatCount;
  FSavedRepeatInterval = s.RepeatInterval;
  RepeatEdit.setFocus();
}

// TakeDigits reports a refusal and clears CloseAllowed itself, so the setting is just left alone
// here. An empty field throws out of the conversion instead, and Press reports it; when that is
// the count, the interval is not looked at.
void TRepeatForm::StoreByte(QLineEdit& field, std::uint8_t& setting, const char* unit, const QString& message) {
  // Not trimmed: a space makes the entry invalid. Both settings are one byte.
  if (const auto n = TakeDigits(field, FieldText(field), {0, 255, unit}, message)) {
    setting = static_cast<std::uint8_t>(*n);
  }
}

void TRepeatForm::OkBitBtnClick() {
  FContext.Run.DialogCancelled = false;
  // Set before the checks, because a refusal only clears it: one by either field then lasts until
  // Press reads it after this handler.
  CloseAllowed = true;
  // Each field on its own: a valid one is stored even when the other is refused.
  StoreByte(RepeatEdit, FContext.Settings.RepeatCount, "", QStringLiteral("Repeat text : invalid number"));
  StoreByte(IntervalEdit, FContext.Settings.RepeatInterval, "min.", QStringLiteral("Interval : invalid number"));
}

void TRepeatForm::CancelBitBtnClick() {
  CloseAllowed = true;
  // Undoes what a refused OK may have stored: with count 5 and interval 300, the 5 is already in
  // the settings when the 300 is refused.
  FContext.Settings.RepeatCount = FSavedRepeatCount;
  FContext.Settings.RepeatInterval = FSavedRepeatInterval;
}

}  // namespace vorel::ui
