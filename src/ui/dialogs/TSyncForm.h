#pragma once

#include <QGridLayout>
#include <QPushButton>

#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > Sync.: the period (1 to 60 minutes) to whose multiples a start is aligned.
class TSyncForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TSyncForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();

  QGridLayout Layout;
  TRadioGroup SyncRadioGroup;  // position = SyncPeriod
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;
};

}  // namespace vorel::ui
