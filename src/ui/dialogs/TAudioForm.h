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

#include "settings/AudioConfig.h"
#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > Audio: the beacon signal from the sound card, [audio] in vorel.ini:
// the output device, the tone, the DFCW/FSKCW shift, the ramp, the glide of a
// frequency change, the level and which line of the port keys the
// transmitter's PTT around the text. A value of the file that cannot sound is
// shown as written, so OK refuses it until it is mended; the ramp and the
// glide say what the present text's elements limit them to.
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
  QLabel GlideLabel;
  QLineEdit GlideEdit;
  QLabel ShapingLabel;  // what the ramp and the glide are limited to; empty when nothing is
  QLabel LevelLabel;
  QLineEdit LevelEdit;
  TRadioGroup PttRadioGroup;  // PTT/DFCW line, key line, none
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;

 private:
  settings::AudioTexts Texts();
  void ShowShaping();

  DeviceLister FDevices;
};

}  // namespace vorel::ui
