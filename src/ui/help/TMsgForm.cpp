#include "ui/help/TMsgForm.h"

#include <QApplication>

#include "ui/help/DialogLook.h"

namespace vorel::ui {

TMsgForm::TMsgForm(settings::RunState& run, QWidget* parent)
    : TAnswerForm(run, parent), MsgLabel(this), Ok2BitBtn(this) {
  MsgLabel.setAlignment(Qt::AlignCenter);
  MsgLabel.setWordWrap(true);
  MsgLabel.setFixedWidth(804);
  SetUpBitBtn(Ok2BitBtn, BitBtnKind::Ok);

  // Stretch on both sides centres whichever buttons are shown: the pair
  // around the middle, or the single OK exactly in it.
  FButtonRow.setSpacing(40);
  FButtonRow.addStretch();
  FButtonRow.addWidget(&OkBitBtn);
  FButtonRow.addWidget(&Ok2BitBtn);
  FButtonRow.addWidget(&CancelBitBtn);
  FButtonRow.addStretch();
  FLayout.addWidget(&MsgLabel, 1, Qt::AlignHCenter);
  FLayout.addLayout(&FButtonRow);

  connect(&Ok2BitBtn, &QPushButton::clicked, this, &QDialog::accept);
  OkBitBtn.hide();
  CancelBitBtn.hide();
}

void TMsgForm::ShowMessageBox(const QString& caption, const QString& text, const QColor& color,
                              bool withCancel) {
  setWindowTitle(caption);
  QPalette look = palette();
  look.setColor(QPalette::Window, color.isValid() ? color : QApplication::palette().color(QPalette::Button));
  setPalette(look);
  MsgLabel.setText(text);
  OkBitBtn.setVisible(withCancel);
  CancelBitBtn.setVisible(withCancel);
  Ok2BitBtn.setVisible(!withCancel);
  FixDialogSize(*this, {831, 100});
  exec();
}

// The OK in use answers Enter. Escape presses Cancel where it is offered;
// otherwise it just closes, which counts as OK like the close command.
void TMsgForm::FormActivate() {
  QPushButton& ok = OkBitBtn.isVisible() ? OkBitBtn : Ok2BitBtn;
  ok.setDefault(true);
  ok.setFocus();
}

}  // namespace vorel::ui
