/*
 * Edits a working copy of the device names, FDevices, while the dialog is shown, and carries it
 * into the settings and vorel.ini only on OK. FormActivate fills the copy and the candidate lists
 * before ShowSelectedDevice shows the selected entry, and typing flows back through DeviceEdited.
 * On OK the GPIO lines and devices are stored first, then the old port is released and the new one
 * opened, and the GPIO choice is written last. Positions in SelectGroup, not port numbers, tie the
 * captions, the numbers and the device kinds together.
 */
#include "ui/dialogs/TComForm.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <array>
#include <initializer_list>
#include <optional>

#include "core/TextConv.h"
#include "hw/lines/DeviceCandidates.h"
#include "hw/lines/GpioChipList.h"
#include "settings/OutputConfig.h"
#include "transmit/Latin1.h"

namespace vorel::ui {

namespace {

// SelectGroup positions and the PortNumber each stands for. GPIO comes last,
// so the positions of None, COM1..COM9, LPT1 and LPT2 stay as they were.
constexpr std::array<std::uint8_t, 13> PortNumberAt = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, settings::GpioPortNumber};
// The first parallel position: positions 1 to 9 below it are the serial ports, while 10 and 11
// hold the numbers 20 and 21.
constexpr int LptPosition = 10;
// The last index of PortNumberAt; it has to move together with that array and PortCaptions.
constexpr int GpioPosition = 12;

// The captions must keep the order of PortNumberAt, since a position in the group indexes that
// array: caption 11 is LPT2 and PortNumberAt[11] is 21.
QStringList PortCaptions() {
  QStringList captions{QStringLiteral("None")};
  for (int n = 1; n <= 9; ++n) captions << QStringLiteral("COM%1").arg(n);
  captions << QStringLiteral("LPT1") << QStringLiteral("LPT2") << QString::fromLatin1(settings::GpioPortName);
  return captions;
}

// The position of a port number; nothing for numbers only a damaged file holds.
std::optional<int> PositionOf(std::uint8_t portNumber) {
  // Number 20 is found at position 10, while 15 is in no place and gives nothing.
  for (int p = 0; p < static_cast<int>(PortNumberAt.size()); ++p)
    if (PortNumberAt[static_cast<std::size_t>(p)] == portNumber) return p;
  return std::nullopt;
}

// "COM3", "LPT1" as vorel.ini names them; "GPIO".
std::string PortName(int position) {
  // The position indexes the array unchecked below, so callers must rule out -1, the group without
  // a selection.
  if (position == GpioPosition) return settings::GpioPortName;
  return settings::SideConfig::PortName(PortNumberAt[static_cast<std::size_t>(position)]);
}

bool IsGpio(const std::string& portName) {
  return portName == settings::GpioPortName;
}

// The GPIO default is whatever chip a freshly constructed GpioConfig holds, so it is kept in one
// place.
std::string DefaultDevice(const std::string& portName) {
  return IsGpio(portName) ? settings::GpioConfig{}.Chip : settings::SideConfig::DefaultPortDevice(portName);
}

}  // namespace

TComForm::TComForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      SelectGroup(QStringLiteral("Select port :"), PortCaptions(), 3),
      DeviceLabel(QStringLiteral("Device :")),
      GpioLinesLabel(QStringLiteral("GPIO lines : key, PTT/DFCW")),
      SwapGroup(QStringLiteral("Serial port only :"),
                {QStringLiteral("RTS = key , DTR = PTT/DFCW"), QStringLiteral("DTR = key , RTS = PTT/DFCW")}),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Select port"));
  DeviceBox.setEditable(true);
  // Without this, Enter in an editable box would add the typed text to the candidate list.
  DeviceBox.setInsertPolicy(QComboBox::NoInsert);
  DeviceBox.setMinimumContentsLength(24);
  DeviceBox.setToolTip(QStringLiteral("Device behind the selected port, kept in vorel.ini"));
  DeviceLabel.setBuddy(&DeviceBox);
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&SelectGroup, 0, 0, 1, 2);
  Layout.addWidget(&DeviceLabel, 1, 0);
  Layout.addWidget(&DeviceBox, 1, 1);
  for (QLineEdit* line : {&KeyLineEdit, &PttLineEdit}) {
    // Four digits also match the range 0 to 9999 that StoreGpioLines accepts.
    line->setMaxLength(4);  // a chip has far fewer lines than 10000
    line->setToolTip(QStringLiteral("Line offset on the GPIO chip (gpioinfo lists them), kept in vorel.ini"));
  }
  LinesRow.addWidget(&KeyLineEdit);
  LinesRow.addWidget(&PttLineEdit);
  Layout.addWidget(&GpioLinesLabel, 2, 0);
  Layout.addLayout(&LinesRow, 2, 1);
  Layout.addWidget(&SwapGroup, 3, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), 4, 0, 1, 2);
  connect(&SelectGroup, &TRadioGroup::Clicked, this, [this] { ShowSelectedDevice(); });
  // The signal comes for typed text and for a picked candidate alike, so both reach FDevices.
  connect(&DeviceBox, &QComboBox::editTextChanged, this, &TComForm::DeviceEdited);
  DeviceBox.installEventFilter(this);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

// Everything is read afresh on each activation, so edits abandoned by Cancel do not come back.
void TComForm::FormActivate() {
  const settings::KeyerSettings& s = FContext.Settings;
  // A port number with no place in the list leaves the selection as it was.
  if (const auto position = PositionOf(s.PortNumber)) SelectGroup.SetItemIndex(*position);
  SwapGroup.SetItemIndex(s.SwapLines ? 1 : 0);
  FContext.Run.DialogCancelled = false;

  FDevices.clear();
  // Position 0 is None and has no device. The entry must be in the map before its hint is made,
  // because EditedDevice looks it up with at(), which throws for a missing name.
  for (int p = 1; p < SelectGroup.Count(); ++p) {
    FDevices[PortName(p)] = StoredDevice(PortName(p));
    ShowDeviceHint(p);
  }
  FSerialCandidates = hw::lines::SerialDeviceCandidates();
  FParallelCandidates = hw::lines::ParallelDeviceCandidates();
  FGpioCandidates = hw::lines::GpioChipCandidates();
  KeyLineEdit.setText(transmit::FromLatin1(FContext.Side.Value("gpio", "key")));
  PttLineEdit.setText(transmit::FromLatin1(FContext.Side.Value("gpio", "ptt")));
  // Comes after the map and the candidate lists are filled, since it shows from both.
  ShowSelectedDevice();
}

bool TComForm::eventFilter(QObject* watched, QEvent* event) {
  // The editable box swallows Enter on a later showing while its text stays
  // as it was; here Enter presses OK, as in every other field.
  if (watched == &DeviceBox && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries KeypadModifier, so that one is masked out; Enter with
    // Shift, Ctrl or Alt goes on to the box as usual.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      OkBitBtn.click();
      return true;
    }
  }
  return TSettingsDialog::eventFilter(watched, event);
}

std::string TComForm::EditedDevice(const std::string& portName) const {
  // An emptied field stands for the port's default device.
  const std::string& device = FDevices.at(portName);
  return device.empty() ? DefaultDevice(portName) : device;
}

std::string TComForm::StoredDevice(const std::string& portName) const {
  return IsGpio(portName) ? settings::ReadGpioConfig(FContext.Side).Chip : FContext.Side.PortDevice(portName);
}

void TComForm::ShowDeviceHint(int position) {
  SelectGroup.Item(position).setToolTip(
      transmit::FromLatin1(PortName(position) + " = " + EditedDevice(PortName(position))));
}

void TComForm::ShowSelectedDevice() {
  const int position = SelectGroup.ItemIndex();
  // Clearing and refilling the box changes its text. Unblocked, DeviceEdited would take the empty
  // text as an edit of the newly selected port and wipe its entry in FDevices before it is shown
  // below.
  const QSignalBlocker quiet(DeviceBox);
  DeviceBox.clear();
  DeviceBox.setEnabled(position > 0);
  for (QWidget* gpioOnly : std::initializer_list<QWidget*>{&GpioLinesLabel, &KeyLineEdit, &PttLineEdit})
    gpioOnly->setEnabled(position == GpioPosition);
  // For None, or with nothing selected, the box stays empty and disabled.
  if (position <= 0) return;
  // What an emptied box stands for, in sight.
  DeviceBox.lineEdit()->setPlaceholderText(transmit::FromLatin1(DefaultDevice(PortName(position))) +
                                           QStringLiteral(" (default)"));
  const auto& candidates = position == GpioPosition ? FGpioCandidates
                           : position < LptPosition ? FSerialCandidates
                                                    : FParallelCandidates;
  for (const std::string& device : candidates) DeviceBox.addItem(transmit::FromLatin1(device));
  // Set after the candidates, because the first item added to an empty box becomes current and
  // puts its own text in the field.
  DeviceBox.setEditText(transmit::FromLatin1(FDevices[PortName(position)]));
}

void TComForm::DeviceEdited(const QString& text) {
  const int position = SelectGroup.ItemIndex();
  if (position <= 0) return;
  // An emptied box is kept as an empty entry, not replaced by the default here, so the field can
  // stay empty while the hint already names the default.
  FDevices[PortName(position)] = std::string(core::TrimSpaces(transmit::ToLatin1(text)));
  ShowDeviceHint(position);
}

// Compares what each port would use, not what was typed: if a port is stored with its default
// device and its field is emptied, EditedDevice gives that same default and nothing is written. A
// port number without a position never counts as changed.
bool TComForm::StoreDevices(std::uint8_t open) {
  const std::optional<int> openPosition = PositionOf(open);
  bool changed = false;
  bool openChanged = false;
  for (const auto& entry : FDevices) {
    const std::string& name = entry.first;
    const std::string wanted = EditedDevice(name);
    if (wanted == StoredDevice(name)) continue;
    if (IsGpio(name))
      settings::WriteGpioChip(FContext.Side, wanted);
    else
      FContext.Side.SetPortDevice(name, wanted);
    changed = true;
    if (openPosition && PortName(*openPosition) == name) openChanged = true;
  }
  // One save covers all changed devices, and an unchanged set leaves the file alone.
  if (changed) FContext.SaveSideConfig();
  return openChanged;
}

// The mode is set before the window is shown, so the window finds in RunState what it is to do.
void TComForm::ShowKeyForm(settings::KeyFormMode mode) {
  FContext.Run.KeyFormMode = mode;
  FContext.ShowKeyForm();
}

// A refused GPIO line ends this before devices, port or swap choice are touched. StoreDevices
// stands left of the && so that edited devices are stored even when no port is open.
void TComForm::OkBitBtnClick() {
  settings::KeyerSettings& s = FContext.Settings;
  const settings::RunState& run = FContext.Run;
  CloseAllowed = true;
  if (!StoreGpioLines()) return;
  // The new device is in place before a port is opened on it; an open port
  // whose device changed is released and opened again on the new one.
  const bool openDeviceChanged = StoreDevices(s.PortNumber) && run.PortOpen;
  const int position = SelectGroup.ItemIndex();
  if (position == 0) {
    // The release comes before the number is set to 0, while PortNumber still names the open port.
    if (run.PortOpen) ShowKeyForm(settings::KeyFormMode::ReleasePort);
    s.PortNumber = 0;
  } else if (position > 0) {
    const std::uint8_t wanted = PortNumberAt[static_cast<std::size_t>(position)];
    const std::uint8_t old = s.PortNumber;
    s.PortNumber = wanted;
    // The same port, open on an unchanged device, is left running. Going from open COM3 to LPT1
    // releases with PortNumber 3 and then opens with 20.
    if (wanted != old || !run.PortOpen || openDeviceChanged) {
      // The transmission window acts on the port PortNumber names, so the old
      // number goes back in for the release.
      if (run.PortOpen) {
        s.PortNumber = old;
        ShowKeyForm(settings::KeyFormMode::ReleasePort);
        s.PortNumber = wanted;
      }
      ShowKeyForm(settings::KeyFormMode::OpenPort);
    }
  }
  s.SwapLines = SwapGroup.ItemIndex() == 1;
  // Done last, because a failed opening may have changed PortNumber.
  if (StoreGpioChoice()) FContext.SaveSideConfig();
}

// The lines are checked only while GPIO is selected, so a half-filled pair does not block the
// choice of another port.
bool TComForm::StoreGpioLines() {
  if (SelectGroup.ItemIndex() != GpioPosition) return true;
  // An empty field is refused like any other entry that names no line.
  const auto take = [this](QLineEdit& field) {
    const std::string text = FieldText(field);
    // The dash is no digit, so TakeDigits refuses an empty field with the same message as other
    // bad text.
    return TakeDigits(field, text.empty() ? "-" : text, {0, 9999, ""}, QStringLiteral("GPIO line : invalid number"));
  };
  const auto key = take(KeyLineEdit);
  if (!key) return false;
  const auto ptt = take(PttLineEdit);
  if (!ptt) return false;
  if (*key == *ptt) {
    RefuseField(PttLineEdit, QStringLiteral("GPIO lines : key and PTT/DFCW need two lines"));
    return false;
  }
  const settings::GpioConfig stored = settings::ReadGpioConfig(FContext.Side);
  // Asks the file itself whether both lines are there. Otherwise lines equal to what
  // ReadGpioConfig gives for missing keys would be taken as stored and never written.
  const bool wasSet = !FContext.Side.Value("gpio", "key").empty() && !FContext.Side.Value("gpio", "ptt").empty();
  if (wasSet && stored.KeyLine == static_cast<unsigned>(*key) && stored.PttLine == static_cast<unsigned>(*ptt))
    return true;
  settings::WriteGpioLines(FContext.Side, static_cast<unsigned>(*key), static_cast<unsigned>(*ptt));
  FContext.SaveSideConfig();
  return true;
}

// Only changes the side configuration in memory; true tells the caller to save it.
bool TComForm::StoreGpioChoice() {
  // The port the dialog leaves behind, after a failed opening cleared it.
  const bool chosen = FContext.Settings.PortNumber == settings::GpioPortNumber;
  if (chosen == settings::GpioPortChosen(FContext.Side)) return false;
  settings::SetGpioPortChosen(FContext.Side, chosen);
  return true;
}

// Only raises the flag. The edits stay in FDevices until the next FormActivate clears them.
void TComForm::CancelBitBtnClick() {
  FContext.Run.DialogCancelled = true;
}

}  // namespace vorel::ui
