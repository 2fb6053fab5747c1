#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace vorel::testing {

// Answers the clock's question if it comes, once the command's modal loop
// runs; records what it asked.
class ClockPrompt {
 public:
  explicit ClockPrompt(QMessageBox::StandardButton answer) {
    QTimer::singleShot(0, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      Asked = box->text();
      Caption = box->windowTitle();
      Buttons = box->standardButtons();
      Default = box->defaultButton() == box->button(QMessageBox::No);
      box->button(answer)->click();
    });
  }
  QString Asked;
  QString Caption;
  QMessageBox::StandardButtons Buttons;
  bool Default = false;
};

}  // namespace vorel::testing
