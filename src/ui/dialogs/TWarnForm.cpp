/*
 * Edits the alarm time in the shared settings and keeps it exclusive with the sidetone.
 * FormActivate remembers the value found on opening, OkBitBtnClick stores a new one, and
 * CancelBitBtnClick puts the remembered one back.
 */
#include "ui/dialogs/TWarnForm.h"

namespace vorel::ui {

TWarnForm::TWarnForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      WarnLabel(QStringLiteral("Alarm time (seconds) :")),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Alarm time"));
  WarnEdit.setMaxLength(3);
  WarnEdit.setToolTip(QStringLiteral("enter alarm time in seconds ( max. 999)"));
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&WarnLabel, 0, 0);
  Layout.addWidget(&WarnEdit, 0, 1);
  Layout.addWidget(&ButtonBar(), 1, 0, 1, 2);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TWarnForm::FormActivate() {
  CloseAllowed = true;
  FSavedAlarmSeconds = FContext.Settings.AlarmSeconds;
  WarnEdit.setText(QString::number(FContext.Settings.AlarmSeconds));
  WarnEdit.selectAll();  // typing replaces the old value: 5 is not "05"
}

void TWarnForm::OkBitBtnClick() {
  settings::KeyerSettings& s = FContext.Settings;
  CloseAllowed = true;
  const std::string text = TrimField(WarnEdit);
  // An empty box counts as 0, no alarm, and leaves the sidetone as it is.
  if (text.empty()) {
    s.AlarmSeconds = 0;
    return;
  }
  const auto seconds = TakeDigits(WarnEdit, text, {0, 999, "s"}, QStringLiteral("Alarm time : invalid number"));
  // A refused entry leaves both the alarm and the sidetone unchanged.
  if (!seconds) return;
  s.AlarmSeconds = static_cast<std::uint16_t>(*seconds);
  // With a sidetone of 800, entering 30 stores 30 and clears the sidetone to 0; entering 0 keeps
  // the 800.
  if (s.AlarmSeconds > 0 && s.SidetoneHz > 0) {
    ShowWarning(QStringLiteral("Sidetone disabled"));
    s.SidetoneHz = 0;
  }
}

void TWarnForm::CancelBitBtnClick() {
  CloseAllowed = true;
  // Relies on FormActivate having run, as the saved value starts at 0.
  FContext.Settings.AlarmSeconds = FSavedAlarmSeconds;
}

}  // namespace vorel::ui
