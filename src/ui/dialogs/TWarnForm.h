#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > Alarm: seconds before the end of a transmission when the alarm
// sounds (0 = none). The speaker serves one purpose, so an alarm switches the
// sidetone off.
class TWarnForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TWarnForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;
  QLabel WarnLabel;
  QLineEdit WarnEdit;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;

 private:
  std::uint16_t FSavedAlarmSeconds = 0;
};

}  // namespace vorel::ui
