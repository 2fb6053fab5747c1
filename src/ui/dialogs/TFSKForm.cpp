/*
 * Moves the DFCW polarity, the omit choice and the key gap between the keyer settings and the
 * dialog. FormActivate shows the current values and OkBitBtnClick writes them straight into the
 * shared settings, with no file written here. The gap is kept in milliseconds but edited in whole
 * seconds.
 */
#include "ui/dialogs/TFSKForm.h"

namespace vorel::ui {

TFSKForm::TFSKForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      FskRadioGroup(QStringLiteral("FSK :"), {QStringLiteral("normal"), QStringLiteral("reverse")}),
      GapLabel(QStringLiteral("Key gap (sec) :")),
      OmmitBox(QStringLiteral("Omit redundant key gaps")),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  // Until OK or Cancel has been used once, the window's close command is refused.
  CloseAllowed = false;
  setWindowTitle(QStringLiteral("DFCW"));
  FskRadioGroup.setToolTip(QStringLiteral("select between normal and reverse FSK"));
  const QString gapHint = QStringLiteral("Key gap will be truncated to a multiple of 100ms");
  GapLabel.setToolTip(gapHint);
  GapEdit.setToolTip(gapHint);
  GapEdit.setMaxLength(6);
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&FskRadioGroup, 0, 0, 1, 2);
  Layout.addWidget(&GapLabel, 1, 0);
  Layout.addWidget(&GapEdit, 1, 1);
  Layout.addWidget(&OmmitBox, 2, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), 3, 0, 1, 2);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TFSKForm::FormActivate() {
  const settings::KeyerSettings& s = FContext.Settings;
  FskRadioGroup.SetItemIndex(s.FskNormal ? 0 : 1);
  OmmitBox.setChecked(s.OmitGaps);
  // Integer division drops a part of a second: 2500 ms is shown as 2.
  GapEdit.setText(QString::number(s.KeyGapMs / 1000));
}

void TFSKForm::OkBitBtnClick() {
  settings::KeyerSettings& s = FContext.Settings;
  CloseAllowed = true;
  // Polarity and the omit choice are stored even when the key gap is refused.
  s.FskNormal = FskRadioGroup.ItemIndex() == 0;
  s.OmitGaps = OmmitBox.isChecked();
  const std::string text = TrimField(GapEdit);
  // An empty field is no error: the key gap stays as it was and the dialog may close.
  if (text.empty()) return;
  const auto seconds = TakeDigits(GapEdit, text, {0, 3599, "s"}, QStringLiteral("Key gap : invalid number"));
  // A refused number gives no value and leaves the old gap. The largest accepted entry, 3599, is
  // stored as 3599000.
  if (seconds) s.KeyGapMs = *seconds * 1000;
}

// Stores nothing; it only lets the dialog close.
void TFSKForm::CancelBitBtnClick() {
  CloseAllowed = true;
}

}  // namespace vorel::ui
