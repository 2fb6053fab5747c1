#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/BoundedText.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Start > Later: the HHMMSS time of day of a delayed start. The caller starts
// only when DialogCancelled is false afterwards. The window's close command
// (title bar, Alt+F4) is Cancel: closing a dialog must never schedule a
// transmission with whatever time was left in it.
class TStartTimeForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TStartTimeForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;
  QLabel StartLabel;
  QLineEdit StartEdit;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  core::Text6 FSavedStartTime;
};

}  // namespace vorel::ui
