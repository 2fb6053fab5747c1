#pragma once

#include <QGridLayout>
#include <QPushButton>

#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > CW ID: the one speed of both identifications and whether the start
// and stop texts are sent. The window's close command is refused.
class TCwIdForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TCwIdForm(DialogContext& context, QWidget* parent = nullptr);

  void OKClick();
  void CancelBitBtnClick();

  QGridLayout Layout;
  TRadioGroup SpeedRadioGroup;
  TRadioGroup StartRadioGroup;
  TRadioGroup StopRadioGroup;
  QPushButton OK;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;
};

}  // namespace vorel::ui
