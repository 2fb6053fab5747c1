#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"
#include "transmit/TEditLimits.h"

namespace vorel::ui {

// Setup > Sound: the QRSS sidetone and the DFCW dot and dash tones on the PC
// speaker. The speaker serves one purpose, so a successful OK switches an
// alarm off. The window's close command is refused: OK or Cancel closes it.
class TToneForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TToneForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;

 private:
  transmit::TEditLimits FUpperCase{true};  // before the edit boxes, which hold it

 public:
  QLabel CwLabel;
  TRadioGroup ToneRadioGroup;
  QLabel DfcwLabel;
  TRadioGroup DfcwRadioGroup;
  QLabel DotLabel;
  QLineEdit DotEdit;
  QLabel DashLabel;
  QLineEdit DashEdit;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;

 private:
  // The tone of a field when it holds 100 to 3000 Hz; otherwise refuses the field.
  std::optional<std::uint16_t> CheckTone(QLineEdit& field, const QString& message);
};

}  // namespace vorel::ui
