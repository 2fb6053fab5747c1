#pragma once

#include <QGridLayout>
#include <QPushButton>

#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > QSK: whether and where the PTT is released during a QRSS
// transmission, and the delays around each release.
class TQskForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TQskForm(DialogContext& context, QWidget* parent = nullptr);

  void QskRadioGroupClick();
  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;
  TRadioGroup QskRadioGroup;  // position = QskMode
  TRadioGroup RxRadioGroup;
  TRadioGroup TxRadioGroup;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;

 private:
  // The delay groups are in use only while QSK is on.
  void EnableDelays(bool enabled);
};

}  // namespace vorel::ui
