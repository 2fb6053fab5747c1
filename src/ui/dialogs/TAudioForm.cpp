/*
 * Edits the sound card settings kept in the side configuration. FormActivate fills the fields from
 * it, Texts gathers them again as strings, and OkBitBtnClick checks those strings with
 * CheckAudioTexts, the same function that judges the stored ones on opening. Only a fully accepted
 * set is written to the configuration and then saved. While the user types a ramp or glide,
 * ShowShaping runs the same check and shows the resulting notices, without storing anything.
 */
#include "ui/dialogs/TAudioForm.h"

#include <algorithm>

#include "hw/audio/AudioDevices.h"
#include "settings/AudioShaping.h"

namespace vorel::ui {

namespace {

std::vector<std::string> PortAudioDevices() {
  std::vector<std::string> names;
  for (const hw::audio::AudioDevice& d : hw::audio::ListAudioDevices().Devices) names.push_back(d.Name);
  return names;
}

QString FromText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TAudioForm::TAudioForm(DialogContext& context, QWidget* parent, DeviceLister devices)
    : TSettingsDialog(context, parent),
      OutputLabel(QStringLiteral("Output :")),
      ToneLabel(QStringLiteral("Tone (Hz) :")),
      ShiftLabel(QStringLiteral("Shift (Hz) :")),
      RampLabel(QStringLiteral("Ramp (ms) :")),
      GlideLabel(QStringLiteral("Glide (ms) :")),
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
  GlideEdit.setToolTip(QStringLiteral("raised-cosine glide of a DFCW/FSKCW frequency change (0ms - 500ms)"));
  ShapingLabel.setWordWrap(true);
  LevelEdit.setToolTip(QStringLiteral("peak level, 1 is full scale (0 - 1)"));
  PttRadioGroup.setToolTip(QStringLiteral("the port's line that keys the transmitter's PTT while the sound card sends"));
  setLayout(&Layout);
  // The dialog keeps to the size its layout asks for, so it grows and shrinks as ShapingLabel is
  // shown and hidden.
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&OutputLabel, 0, 0);
  Layout.addWidget(&OutputBox, 0, 1);
  Layout.addWidget(&ToneLabel, 1, 0);
  Layout.addWidget(&ToneEdit, 1, 1);
  Layout.addWidget(&ShiftLabel, 2, 0);
  Layout.addWidget(&ShiftEdit, 2, 1);
  Layout.addWidget(&RampLabel, 3, 0);
  Layout.addWidget(&RampEdit, 3, 1);
  Layout.addWidget(&GlideLabel, 4, 0);
  Layout.addWidget(&GlideEdit, 4, 1);
  Layout.addWidget(&ShapingLabel, 5, 0, 1, 2);
  Layout.addWidget(&LevelLabel, 6, 0);
  Layout.addWidget(&LevelEdit, 6, 1);
  Layout.addWidget(&PttRadioGroup, 7, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), 8, 0, 1, 2);
  // textChanged also fires on setText, so FormActivate sets this off while the fields are only
  // partly filled; its own last call to ShowShaping puts the notices right.
  connect(&RampEdit, &QLineEdit::textChanged, this, [this] { ShowShaping(); });
  connect(&GlideEdit, &QLineEdit::textChanged, this, [this] { ShowShaping(); });
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

// Fills the form afresh from the configuration on each call, so entries left from an earlier
// cancelled visit do not survive. The checked values go in first, and then the texts that failed
// the check replace theirs.
void TAudioForm::FormActivate() {
  const settings::AudioTexts written = settings::AudioTextsOf(FContext.Side);
  const settings::AudioReading reading = settings::CheckAudioTexts(written);
  const settings::AudioConfig& audio = reading.Audio;
  CloseAllowed = true;
  // Cleared first, or the devices would be listed again at each activation.
  OutputBox.clear();
  OutputBox.addItem(QStringLiteral("none"));
  OutputBox.addItem(QStringLiteral("default"));
  for (const std::string& name : FDevices()) OutputBox.addItem(FromText(name));
  // The box is editable, so a name that is not in the list still shows as text.
  OutputBox.setCurrentText(FromText(audio.Output));
  ToneEdit.setText(FromText(settings::FormatCentiHz(audio.ToneCentiHz)));
  ShiftEdit.setText(FromText(settings::FormatCentiHz(audio.ShiftCentiHz)));
  RampEdit.setText(QString::number(audio.RampMs));
  GlideEdit.setText(QString::number(audio.GlideMs));
  LevelEdit.setText(QString::number(audio.Level));
  // The enum value serves as the index, so the three captions in the constructor must keep the
  // order of settings::AudioPtt; Texts casts the index back the same way.
  PttRadioGroup.SetItemIndex(static_cast<int>(audio.Ptt));
  // A value that cannot sound stays as the file has it, never shown as another.
  for (const settings::AudioProblem& p : reading.Problems) {
    switch (p.Key) {
      case settings::AudioKey::Tone: ToneEdit.setText(FromText(p.Value)); break;
      case settings::AudioKey::Shift: ShiftEdit.setText(FromText(p.Value)); break;
      case settings::AudioKey::Ramp: RampEdit.setText(FromText(p.Value)); break;
      case settings::AudioKey::Glide: GlideEdit.setText(FromText(p.Value)); break;
      case settings::AudioKey::Level: LevelEdit.setText(FromText(p.Value)); break;
      case settings::AudioKey::Ptt: break;  // the choice shows PTT/DFCW; OK stores the one chosen
    }
  }
  // Called directly because textChanged stays silent when the ramp and glide texts are the same as
  // before, while other settings that the notices depend on may have changed.
  ShowShaping();
}

// The form's contents as the strings the configuration holds, trimmed but not checked. An output
// box left blank counts as "none", so the output is never empty.
settings::AudioTexts TAudioForm::Texts() {
  const std::string output = OutputBox.currentText().trimmed().toStdString();
  // A negative index, with no button chosen, becomes 0, the PTT/DFCW line.
  const int ptt = std::max(0, PttRadioGroup.ItemIndex());
  return {.Output = output.empty() ? "none" : output,
          .Tone = TrimField(ToneEdit),
          .Shift = TrimField(ShiftEdit),
          .Ramp = TrimField(RampEdit),
          .Glide = TrimField(GlideEdit),
          .Level = TrimField(LevelEdit),
          .Ptt = settings::AudioPttWord(static_cast<settings::AudioPtt>(ptt))};
}

void TAudioForm::ShowShaping() {
  const settings::AudioReading reading = settings::CheckAudioTexts(Texts());
  // The notices depend on the keyer settings as well as on this form, so the same ramp can give
  // different ones under other settings.
  const auto notices = settings::ShapingNotices(reading.Audio, settings::ShapingFor(reading.Audio, FContext.Settings));
  QStringList lines;
  for (const std::string& notice : notices) lines << FromText(notice);
  ShapingLabel.setText(lines.join('\n'));
  // Hidden when there is nothing to say, so no blank row is left in the dialog.
  ShapingLabel.setVisible(!lines.isEmpty());
}

// Works in three steps: check all entries, refuse the wrong ones, then store. The early returns
// before WriteAudioConfig leave the configuration untouched.
void TAudioForm::OkBitBtnClick() {
  CloseAllowed = true;
  // Every entry is checked by the file's own rules, so every wrong one is
  // named; an empty one is refused too. Nothing is stored unless all are right.
  const settings::AudioTexts texts = Texts();
  const settings::AudioReading reading = settings::CheckAudioTexts(texts);
  struct Field {
    // Edit and Text are references, Text into the local texts, so the table must not outlive this
    // call.
    settings::AudioKey Key;
    QLineEdit& Edit;
    const std::string& Text;
    QString Name;
  };
  // Output and PTT are not in the table: any output name is accepted, and the PTT word comes from
  // a fixed choice.
  const Field fields[] = {{settings::AudioKey::Tone, ToneEdit, texts.Tone, QStringLiteral("Tone")},
                          {settings::AudioKey::Shift, ShiftEdit, texts.Shift, QStringLiteral("Shift")},
                          {settings::AudioKey::Ramp, RampEdit, texts.Ramp, QStringLiteral("Ramp")},
                          {settings::AudioKey::Glide, GlideEdit, texts.Glide, QStringLiteral("Glide")},
                          {settings::AudioKey::Level, LevelEdit, texts.Level, QStringLiteral("Level")}};
  bool refused = false;
  for (const Field& f : fields) {
    const auto problem = std::find_if(reading.Problems.begin(), reading.Problems.end(),
                                      [&f](const settings::AudioProblem& p) { return p.Key == f.Key; });
    // Passes over a field only if it has no problem and is not blank. A blank ramp is therefore
    // refused even if the check lists no problem for it.
    if (problem == reading.Problems.end() && !f.Text.empty()) continue;
    // The end test has to come first: a blank field can get here without a problem to look into.
    // ShiftedTone picks the message for tone and shift taken together, where "invalid number"
    // would mislead.
    const bool shifted = problem != reading.Problems.end() && problem->ShiftedTone;
    RefuseField(f.Edit, f.Name + (shifted ? QStringLiteral(" : the shifted tone is out of range")
                                          : QStringLiteral(" : invalid number")));
    refused = true;
  }
  if (refused) return;
  const settings::AudioReading stored = settings::ReadAudioChecked(FContext.Side);
  // Unchanged values cause no write. Equal values alone are not enough: a stored text with a
  // problem also reads as some value, and if that matched the entry, the bad text would stay in
  // the file.
  if (stored.Problems.empty() && reading.Audio == stored.Audio) return;  // a file's bad value is written over
  // This changes the configuration in memory and the next call writes it to vorel.ini, so the
  // order matters. The result is not needed here, as a failed save is reported by SaveSideConfig
  // itself.
  settings::WriteAudioConfig(FContext.Side, reading.Audio);
  FContext.SaveSideConfig();
}

// Nothing to undo: until OK the entries exist only in the widgets.
void TAudioForm::CancelBitBtnClick() { CloseAllowed = true; }

}  // namespace vorel::ui
