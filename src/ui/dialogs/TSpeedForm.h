#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > Speed: the dot length of QRSS and DFCW in whole seconds (1 to 3599).
class TSpeedForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TSpeedForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;
  QLabel DotLabel;
  QLineEdit DotEdit;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;

 private:
  std::int32_t FSavedDotLengthMs = 0;
};

}  // namespace vorel::ui
