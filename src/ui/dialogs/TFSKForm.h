#pragma once

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > DFCW: the polarity of the frequency line, the key gap in whole
// seconds and whether redundant key gaps are left out.
class TFSKForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TFSKForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;
  TRadioGroup FskRadioGroup;
  QLabel GapLabel;
  QLineEdit GapEdit;
  QCheckBox OmmitBox;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;
};

}  // namespace vorel::ui
