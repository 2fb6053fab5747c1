#pragma once

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > Audio: the beacon signal from the sound card, [audio] in vorel.ini:
// the output device, the tone, the DFCW/FSKCW shift, the ramp, the level and
// which line of the port keys the transmitter's PTT around the text.
// OK checks every entry (each wrong one says so), stores them and writes
// vorel.ini; Cancel changes nothing.
class TAudioForm : public TSettingsDialog {
  Q_OBJECT

 public:
  // The output device names the choice offers besides none and default.
  using DeviceLister = std::function<std::vector<std::string>()>;
  explicit TAudioForm(DialogContext& context, QWidget* parent = nullptr, DeviceLister devices = {});

  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;
  QLabel OutputLabel;
  QComboBox OutputBox;
  QLabel ToneLabel;
  QLineEdit ToneEdit;
  QLabel ShiftLabel;
  QLineEdit ShiftEdit;
  QLabel RampLabel;
  QLineEdit RampEdit;
  QLabel LevelLabel;
  QLineEdit LevelEdit;
  TRadioGroup PttRadioGroup;  // PTT/DFCW line, key line, none
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;

 private:
  std::optional<std::int64_t> CheckCentiHz(QLineEdit& field, std::int64_t lo, std::int64_t hi, const QString& message);

  DeviceLister FDevices;
};

}  // namespace vorel::ui
