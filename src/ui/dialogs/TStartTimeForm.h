#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/BoundedText.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Start > Later: the HHMMSS time of day of a delayed start. The caller starts
// only when DialogCancelled is false afterwards.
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

 private:
  core::Text6 FSavedStartTime;
};

}  // namespace vorel::ui
