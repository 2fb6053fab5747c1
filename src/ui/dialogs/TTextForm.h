#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/dialogs/TSettingsDialog.h"
#include "transmit/TEditLimits.h"

namespace vorel::ui {

// Text menu: edits one text of up to 70 characters with its live duration.
// The caller puts the stored text into TextEdit and sets the caption before
// showing it, and stores TextEdit's text afterwards, however it closed.
class TTextForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TTextForm(DialogContext& context, QWidget* parent = nullptr);

  void TextEditKeyUp();
  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;

 private:
  transmit::TEditLimits FUpperCase{true};  // before TextEdit, which holds it

 public:
  QLineEdit TextEdit;
  QLabel DurLabel;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowDuration();

  QString FSavedText;
};

}  // namespace vorel::ui
