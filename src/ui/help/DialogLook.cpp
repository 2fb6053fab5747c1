/*
 * Gives the help windows a common look and Escape handling, through helpers that work on widgets
 * the caller owns.
 */
#include "ui/help/DialogLook.h"

#include <QApplication>
#include <QLayout>
#include <algorithm>

namespace vorel::ui {

void SetUpBitBtn(QPushButton& button, BitBtnKind kind) {
  transmit::ApplyBitBtnLook(button, kind);
  button.setMinimumSize(90, 28);
}

void FixDialogSize(QDialog& dialog, QSize least) {
  QLayout* layout = dialog.layout();
  int width = least.width();
  int height = least.height();
  if (layout != nullptr) {
    // Brings a pending layout up to date before its hint is read, so callers add their widgets
    // first. A least size of 373 x 273 and a hint of 400 x 250 give 400 x 273.
    layout->activate();
    width = std::max(width, layout->sizeHint().width());
    // Wrapped labels need their height for the final width, not the hint's.
    const int needed =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->sizeHint().height();
    height = std::max(height, needed);
  }
  dialog.setFixedSize(width, height);
}

void SetButtonFaceBase(QWidget& textArea) {
  QPalette face = textArea.palette();
  face.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
  textArea.setPalette(face);
}

bool PressCancelOnEscape(const QKeyEvent& event, QPushButton& cancel) {
  // With cancel hidden the key is not used, and the caller passes it on.
  if (!event.matches(QKeySequence::Cancel) || !cancel.isVisible()) return false;
  cancel.click();
  return true;
}

}  // namespace vorel::ui
