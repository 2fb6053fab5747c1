#pragma once

#include <QObject>

class QMenuBar;

namespace vorel::ui {

// Keeps bare letters away from a menu bar. A QMenuBar that has the keyboard
// focus opens the menu of a bare letter, and it keeps the focus after a menu
// chosen from the keyboard closes in a window with nothing else to focus: a
// word typed into the main window would then reach Start > Now. Menus open
// with Alt and the letter or F10; inside an open menu the letter alone still
// picks an item. A letter that comes to the bar with no menu open hands the
// bar's focus back instead.
class MenuLetterGuard final : public QObject {
 public:
  MenuLetterGuard(QMenuBar& bar, QWidget& focusHome);  // watches the bar from now on

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMenuBar& FBar;
  QWidget& FFocusHome;
};

}  // namespace vorel::ui
