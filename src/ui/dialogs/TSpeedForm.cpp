#include "ui/dialogs/TSpeedForm.h"

namespace vorel::ui {

TSpeedForm::TSpeedForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      DotLabel(QStringLiteral("Dot length (seconds) :")),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Dot length"));
  const QString hint = QStringLiteral("Enter dot length in seconds (1-3600)");
  DotLabel.setToolTip(hint);
  DotEdit.setToolTip(hint);
  DotEdit.setMaxLength(6);
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&DotLabel, 0, 0);
  Layout.addWidget(&DotEdit, 0, 1);
  Layout.addWidget(&ButtonBar(), 1, 0, 1, 2);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TSpeedForm::FormActivate() {
  CloseAllowed = true;
  FSavedDotLengthMs = FContext.Settings.DotLengthMs;
  DotEdit.clear();
  if (FContext.Settings.DotLengthMs != 0) {
    DotEdit.setText(QString::number(FContext.Settings.DotLengthMs / 1000));
    DotEdit.setFocus();
  } else {
    // The empty field stays unfocused; left to itself the toolkit would
    // focus it as the first control, or keep it from the last showing.
    OkBitBtn.setFocus();
  }
  FContext.Run.DialogCancelled = false;
}

void TSpeedForm::OkBitBtnClick() {
  FContext.Run.DialogCancelled = false;
  CloseAllowed = true;
  const std::string text = TrimField(DotEdit);
  if (text.empty()) return;
  // The hint says 1-3600, but 3600 s itself is refused.
  const auto seconds = TakeDigits(DotEdit, text, {1, 3599, "s"}, QStringLiteral("Dot length : invalid number"));
  if (seconds) FContext.Settings.DotLengthMs = *seconds * 1000;
}

void TSpeedForm::CancelBitBtnClick() {
  CloseAllowed = true;
  FContext.Settings.DotLengthMs = FSavedDotLengthMs;
  FContext.Run.DialogCancelled = true;
}

}  // namespace vorel::ui
