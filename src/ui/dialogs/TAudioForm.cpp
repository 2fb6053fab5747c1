/*
 * Edits the sound card settings kept in FContext.Side. FormActivate copies the stored
 * configuration into the widgets, which then hold the only edited copy. OkBitBtnClick parses all
 * fields in one pass, builds a complete AudioConfig from them and writes it only if it differs
 * from the stored one. Frequencies are handled as integer hundredths of a hertz, so range checks
 * and the comparison with the stored values are exact.
 */
#include "ui/dialogs/TAudioForm.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "hw/audio/AudioDevices.h"
#include "settings/AudioConfig.h"

namespace vorel::ui {

namespace {

std::vector<std::string> PortAudioDevices() {
  std::vector<std::string> names;
  for (const hw::audio::AudioDevice& d : hw::audio::ListAudioDevices().Devices) names.push_back(d.Name);
  return names;
}

QString FromText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// An empty lister falls back to PortAudioDevices, so FDevices can be called without a check. A
// caller can pass its own lister to offer other names without querying the sound system.
TAudioForm::TAudioForm(DialogContext& context, QWidget* parent, DeviceLister devices)
    : TSettingsDialog(context, parent),
      OutputLabel(QStringLiteral("Output :")),
      ToneLabel(QStringLiteral("Tone (Hz) :")),
      ShiftLabel(QStringLiteral("Shift (Hz) :")),
      RampLabel(QStringLiteral("Ramp (ms) :")),
      LevelLabel(QStringLiteral("Level (0..1) :")),
      PttRadioGroup(QStringLiteral("PTT around the text :"),
                    {QStringLiteral("PTT/DFCW line"), QStringLiteral("key line"), QStringLiteral("none")}),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")),
      FDevices(devices ? std::move(devices) : PortAudioDevices) {
  setWindowTitle(QStringLiteral("Audio"));
  OutputBox.setEditable(true);  // a device that is not plugged in now can still be named
  OutputBox.setToolTip(QStringLiteral("none: no sound card; default: the system's output; or a device"));
  ToneEdit.setToolTip(QStringLiteral("QRSS tone, DFCW dot, FSKCW mark (10.00Hz - 20000.00Hz)"));
  ShiftEdit.setToolTip(QStringLiteral("added for the DFCW dash and the FSKCW space (-1000.00Hz - 1000.00Hz)"));
  RampEdit.setToolTip(QStringLiteral("raised-cosine rise and fall (0ms - 500ms)"));
  LevelEdit.setToolTip(QStringLiteral("peak level, 1 is full scale (0 - 1)"));
  PttRadioGroup.setToolTip(QStringLiteral("the port's line that keys the transmitter's PTT while the sound card sends"));
  // The layout and the widgets are members that Qt also parents to the dialog. As members they are
  // destroyed before the QWidget base and detach themselves, so Qt does not delete them a second
  // time.
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&OutputLabel, 0, 0);
  Layout.addWidget(&OutputBox, 0, 1);
  Layout.addWidget(&ToneLabel, 1, 0);
  Layout.addWidget(&ToneEdit, 1, 1);
  Layout.addWidget(&ShiftLabel, 2, 0);
  Layout.addWidget(&ShiftEdit, 2, 1);
  Layout.addWidget(&RampLabel, 3, 0);
  Layout.addWidget(&RampEdit, 3, 1);
  Layout.addWidget(&LevelLabel, 4, 0);
  Layout.addWidget(&LevelEdit, 4, 1);
  Layout.addWidget(&PttRadioGroup, 5, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), 6, 0, 1, 2);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TAudioForm::FormActivate() {
  const settings::AudioConfig audio = settings::ReadAudioConfig(FContext.Side);
  CloseAllowed = true;
  // Without the clear, the names would pile up each time this runs. The device list is asked for
  // anew here, not once in the constructor.
  OutputBox.clear();
  OutputBox.addItem(QStringLiteral("none"));
  OutputBox.addItem(QStringLiteral("default"));
  for (const std::string& name : FDevices()) OutputBox.addItem(FromText(name));
  // Set after the items are in, because adding the first item to an empty box makes it current and
  // would replace this text. In an editable box the text need not match an item.
  OutputBox.setCurrentText(FromText(audio.Output));
  ToneEdit.setText(FromText(settings::FormatCentiHz(audio.ToneCentiHz)));
  ShiftEdit.setText(FromText(settings::FormatCentiHz(audio.ShiftCentiHz)));
  RampEdit.setText(QString::number(audio.RampMs));
  // QString::number writes a decimal point whatever the locale, which is the form std::from_chars
  // reads back in OkBitBtnClick.
  LevelEdit.setText(QString::number(audio.Level));
  // The radio positions must follow the values of AudioPtt, since OkBitBtnClick casts the position
  // straight back.
  PttRadioGroup.SetItemIndex(static_cast<int>(audio.Ptt));
}

// Returns the value in hundredths of a hertz, with both limits included. Text that does not parse
// and a number out of range get the same message and yield nullopt.
std::optional<std::int64_t> TAudioForm::CheckCentiHz(QLineEdit& field, std::int64_t lo, std::int64_t hi,
                                                     const QString& message) {
  const auto centiHz = settings::ParseCentiHz(TrimField(field));
  if (!centiHz || *centiHz < lo || *centiHz > hi) {
    RefuseField(field, message);
    return std::nullopt;
  }
  return centiHz;
}

void TAudioForm::OkBitBtnClick() {
  CloseAllowed = true;
  // Every entry is checked, so every wrong one is named; nothing is stored unless all are right.
  const auto tone = CheckCentiHz(ToneEdit, settings::MinToneCentiHz, settings::MaxToneCentiHz,
                                 QStringLiteral("Tone : invalid number"));
  const auto shift = CheckCentiHz(ShiftEdit, -settings::MaxShiftCentiHz, settings::MaxShiftCentiHz,
                                  QStringLiteral("Shift : invalid number"));
  // The zeros only keep the sum defined when an entry was refused; the test of tone and shift
  // below then prevents a second message. Both entries can be right alone and still fail together:
  // by the limits in the tooltips, 19990.00 Hz plus 20.00 Hz gives 20010.00 Hz, above the 20000.00
  // Hz top.
  const std::int64_t shifted = tone.value_or(0) + shift.value_or(0);
  const bool shiftFits = shifted >= settings::MinToneCentiHz && shifted <= settings::MaxToneCentiHz;
  if (tone && shift && !shiftFits) RefuseField(ShiftEdit, QStringLiteral("Shift : the shifted tone is out of range"));
  const std::string rampText = TrimField(RampEdit);
  // An empty ramp is refused, not taken as 0.
  const auto ramp = rampText.empty() ? std::nullopt : DigitsInRange(rampText, 0, settings::MaxRampMs);
  if (!ramp) RefuseField(RampEdit, QStringLiteral("Ramp : invalid number"));
  const std::string levelText = TrimField(LevelEdit);
  double level = -1;
  // Comparing end with the end of the text refuses trailing characters, so "0.5x" fails although
  // 0.5 was parsed. from_chars also accepts "inf" and "nan", hence the isfinite test.
  const auto [end, error] = std::from_chars(levelText.data(), levelText.data() + levelText.size(), level);
  const bool levelOk = !levelText.empty() && error == std::errc{} && end == levelText.data() + levelText.size() &&
                       std::isfinite(level) && level >= 0 && level <= 1;
  if (!levelOk) RefuseField(LevelEdit, QStringLiteral("Level : invalid number"));
  // The output name is not checked against the list; an emptied field is stored as "none".
  const std::string output = OutputBox.currentText().trimmed().toStdString();
  if (!tone || !shift || !shiftFits || !ramp || !levelOk) return;

  // ItemIndex() is -1 while no button is checked, and max turns that into position 0.
  settings::AudioConfig audio{.Output = output.empty() ? "none" : output,
                              .ToneCentiHz = *tone,
                              .ShiftCentiHz = *shift,
                              .RampMs = *ramp,
                              .Level = level,
                              .Ptt = static_cast<settings::AudioPtt>(std::max(0, PttRadioGroup.ItemIndex()))};
  if (audio == settings::ReadAudioConfig(FContext.Side)) return;
  settings::WriteAudioConfig(FContext.Side, audio);
  FContext.SaveSideConfig();
}

void TAudioForm::CancelBitBtnClick() { CloseAllowed = true; }

}  // namespace vorel::ui
