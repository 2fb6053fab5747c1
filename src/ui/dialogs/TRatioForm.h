#pragma once

#include <QGridLayout>
#include <QPushButton>

#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > Mode: QRSS with dash/dot ratio 3 or 2, DFCW with single, double
// or half space, as the five pairs of DfcwMode and ModeVariant, FSKCW with
// QRSS's ratio 3 or 2 (FskcwMode, kept in vorel.ini), or a digital beacon
// (WSPR-2, FST4W; vorel.ini's [mode] digital and [digital] mode).
class TRatioForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TRatioForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();

  QGridLayout Layout;
  TRadioGroup RatioRadioGroup;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;
};

}  // namespace vorel::ui
