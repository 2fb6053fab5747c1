#pragma once

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <string>
#include <vector>

#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > Port: the port that carries the key and PTT/DFCW lines, how a serial
// port's two lines are assigned, and the device each COM and LPT number stands
// for (kept in vorel.ini), or the GPIO lines and their chip ([gpio] in vorel.ini).
// On OK it has the transmission window release the old port and open the new one.
class TComForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TComForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;
  TRadioGroup SelectGroup;
  QLabel DeviceLabel;
  QComboBox DeviceBox;  // the device of the selected COM or LPT item, or the GPIO chip; editable
  // The two line offsets on the GPIO chip, [gpio] key= and ptt=; for GPIO only.
  QLabel GpioLinesLabel;
  QLineEdit KeyLineEdit;
  QLineEdit PttLineEdit;
  QHBoxLayout LinesRow;
  TRadioGroup SwapGroup;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the device of the selected item in DeviceBox, with the candidates of its kind.
  void ShowSelectedDevice();
  void DeviceEdited(const QString& text);
  std::string EditedDevice(const std::string& portName) const;
  // The device vorel.ini gives the port: [ports] for COM and LPT, [gpio] chip= for GPIO.
  std::string StoredDevice(const std::string& portName) const;
  // Writes the port choice to vorel.ini when GPIO was chosen or left; true when it changed.
  bool StoreGpioChoice();
  // Checks and writes the GPIO line offsets when GPIO is selected; false when refused.
  bool StoreGpioLines();
  void ShowDeviceHint(int position);
  // Writes the edited devices to vorel.ini; true when the device of port number `open` changed.
  bool StoreDevices(std::uint8_t open);
  // Shows the transmission window to open or release the port PortNumber names.
  void ShowKeyForm(settings::KeyFormMode mode);

  std::map<std::string, std::string> FDevices;  // "COM1" -> device, as edited
  std::vector<std::string> FSerialCandidates;
  std::vector<std::string> FParallelCandidates;
  std::vector<std::string> FGpioCandidates;
};

}  // namespace vorel::ui
