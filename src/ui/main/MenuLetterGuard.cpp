/*
 * Filters the key presses sent to a menu bar: a printable character without Alt, arriving while no
 * popup is open, is swallowed and the focus moves to the home widget.
 */
#include "ui/main/MenuLetterGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

namespace vorel::ui {

MenuLetterGuard::MenuLetterGuard(QMenuBar& bar, QWidget& focusHome)
    : FBar(bar), FFocusHome(focusHome) {
  FBar.installEventFilter(this);
}

bool MenuLetterGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &FBar || event->type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(*event);
  const bool menuOpen = QApplication::activePopupWidget() != nullptr;
  const bool bare = !key.modifiers().testFlag(Qt::AltModifier) && !key.text().isEmpty() && key.text()[0].isPrint();
  if (menuOpen || !bare) return false;
  // Escape leaves the bar's keyboard mode (its highlight) the way Qt does it.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // This event passes through the filter again, but its text is empty, so it is not bare and
  // reaches the bar.
  QApplication::sendEvent(&FBar, &escape);
  FFocusHome.setFocus(Qt::OtherFocusReason);
  return true;
}

}  // namespace vorel::ui
