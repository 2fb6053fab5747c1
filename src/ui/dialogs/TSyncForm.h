#pragma once

#include <QGridLayout>
#include <QPushButton>

#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > Sync.: the period (1 to 60 minutes) to whose multiples a start is
// aligned, and whether every time of day is local time or UTC ([clock] time=
// in vorel.ini).
class TSyncForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TSyncForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();

  QGridLayout Layout;
  TRadioGroup SyncRadioGroup;  // position = SyncPeriod
  TRadioGroup TimeRadioGroup;  // 0 local time, 1 UTC
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;
};

}  // namespace vorel::ui
