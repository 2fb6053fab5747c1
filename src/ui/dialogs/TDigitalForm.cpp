/*
 * Lets the user edit the digital beacon's settings as text and judges them on every change.
 * FormActivate fills the fields and ShowChecks shows either the problems or the finished message.
 * ShowChecks and OkBitBtnClick both go through CheckEntries, so what is shown in red and what OK
 * refuses follow the same rules. The fields hold the only edited state: nothing reaches the side
 * configuration until OK has accepted all entries and a mode.
 */
#include "ui/dialogs/TDigitalForm.h"

#include <QStringList>

#include "core/TextConv.h"
#include "digital/BeaconMessage.h"
#include "settings/AudioConfig.h"
#include "settings/DigitalConfig.h"
#include "settings/ModeConfig.h"
#include "transmit/Latin1.h"

namespace vorel::ui {

namespace {

// Built from AllDigitalModes itself, so a position in the group is also the index of its mode;
// FormActivate and ChosenMode rely on that.
QStringList ModeCaptions() {
  QStringList captions;
  for (const digital::DigitalMode mode : digital::AllDigitalModes) captions << QString::fromLatin1(digital::ModeName(mode));
  return captions;
}

// No problem gives an empty string without the field name, because callers test for emptiness to
// see whether an entry is good.
QString Said(const char* field, const std::string& problem) {
  return problem.empty() ? QString() : QString::fromLatin1(field) + QStringLiteral(" : ") + QString::fromStdString(problem);
}

// Used both as the label's fixed width and to work out its height; the two must agree or wrapped
// lines would be cut off.
constexpr int MessageWidthPx = 360;

// Takes the field as const, so checking during typing cannot change the text under the cursor.
std::string Trimmed(const QLineEdit& edit) { return std::string(core::TrimSpaces(transmit::ToLatin1(edit.text()))); }

}  // namespace

TDigitalForm::TDigitalForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      ModeRadioGroup(QStringLiteral("Mode :"), ModeCaptions(), 2),
      CallLabel(QStringLiteral("Call :")),
      GridLabel(QStringLiteral("Locator :")),
      DbmLabel(QStringLiteral("Power (dBm) :")),
      AudioLabel(QStringLiteral("Audio (Hz) :")),
      ShareLabel(QStringLiteral("Share (%) :")),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Digital"));
  ModeRadioGroup.setToolTip(QStringLiteral("WSPR-2 and FST4W-120: even minutes; FST4W-300, -900, -1800: 5, 15, 30 minutes"));
  CallEdit.setToolTip(QStringLiteral("a standard callsign of at most 6 characters (G4ABC), without /"));
  GridEdit.setToolTip(QStringLiteral("the 4-character Maidenhead locator (IO91)"));
  DbmEdit.setToolTip(QStringLiteral("the transmitter's power, 0 - 60 dBm; WSPR: ending in 0, 3 or 7"));
  AudioEdit.setToolTip(QStringLiteral("what the decoders report, WSPR the centre, FST4W tone 0 (100.00Hz - 5000.00Hz)"));
  ShareEdit.setToolTip(QStringLiteral("percent of the periods sent, the others listened to (1 - 100)"));
  MessageLabel.setObjectName(QStringLiteral("MessageLabel"));
  MessageLabel.setWordWrap(true);
  MessageLabel.setFixedWidth(MessageWidthPx);
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&ModeRadioGroup, 0, 0, 1, 2);
  // The mode group has row 0. The five entries take rows 1 to 5, which leaves row at 6 for the
  // message and 7 for the buttons.
  int row = 1;
  for (auto [label, edit] : {std::pair{&CallLabel, &CallEdit}, std::pair{&GridLabel, &GridEdit},
                             std::pair{&DbmLabel, &DbmEdit}, std::pair{&AudioLabel, &AudioEdit},
                             std::pair{&ShareLabel, &ShareEdit}}) {
    // Copies the hint as it is now, so the entries' tooltips have to be set before this loop.
    label->setToolTip(edit->toolTip());  // the hint on the label too, as the other dialogs give it
    Layout.addWidget(label, row, 0);
    Layout.addWidget(edit, row, 1);
    // Also fires for the setText calls in FormActivate, so the checks run on partly filled fields
    // there until its last call settles the display.
    connect(edit, &QLineEdit::textChanged, this, [this] { ShowChecks(); });
    ++row;
  }
  Layout.addWidget(&MessageLabel, row, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), row + 1, 0, 1, 2);
  // WSPR takes fewer powers than FST4W: the power is checked again.
  connect(&ModeRadioGroup, &TRadioGroup::Clicked, this, [this] { ShowChecks(); });
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TDigitalForm::FormActivate() {
  // A refused OK may have left this false at an earlier showing.
  CloseAllowed = true;
  // The file's values as written, a wrong one too: never shown as another.
  const auto written = [this](const char* key) {
    return QString::fromStdString(FContext.Side.Value(settings::DigitalSection, key));
  };
  const settings::DigitalConfig defaults;
  // A word that names no mode gives an empty optional, which equals none of the modes in the loop
  // below, so the group stays without a selection.
  const std::optional<digital::DigitalMode> mode = digital::ParseModeWord(FContext.Side.Value(settings::DigitalSection, "mode"));
  // No mode, or one the file misspells: none is checked until one is chosen.
  ModeRadioGroup.ClearItemIndex();
  for (int p = 0; p < ModeRadioGroup.Count(); ++p)
    if (mode == digital::AllDigitalModes[static_cast<std::size_t>(p)]) ModeRadioGroup.SetItemIndex(p);
  CallEdit.setText(written("call"));
  GridEdit.setText(written("grid"));
  DbmEdit.setText(written("dbm"));
  const QString audio = written("audio_hz");
  // The default stands in only for an empty value; wrong text is shown as it is. Call, locator and
  // power get no default and stay empty.
  AudioEdit.setText(audio.isEmpty() ? QString::fromStdString(settings::FormatCentiHz(defaults.AudioCentiHz)) : audio);
  const QString share = written("share");
  ShareEdit.setText(share.isEmpty() ? QString::number(defaults.SharePercent) : share);
  // Needed even though setText triggers checks: when the texts are the same as before, textChanged
  // is not sent, yet the mode may differ.
  ShowChecks();
}

// Nothing when no button is selected, which the group reports as a negative position.
std::optional<digital::DigitalMode> TDigitalForm::ChosenMode() const {
  const int position = ModeRadioGroup.ItemIndex();
  if (position < 0) return std::nullopt;
  return digital::AllDigitalModes[static_cast<std::size_t>(position)];
}

// Only the power depends on the mode, so it alone gets it, possibly empty. The entries are read
// and judged but not changed, which lets this run on every keystroke.
std::array<TDigitalForm::Entry, 5> TDigitalForm::CheckEntries() {
  const std::optional<digital::DigitalMode> mode = ChosenMode();
  return {{
      {(&CallEdit), Said("Call", digital::CallProblem(Trimmed(CallEdit)))},
      {(&GridEdit), Said("Locator", digital::GridProblem(Trimmed(GridEdit)))},
      {(&DbmEdit), Said("Power", settings::ReadDigitalDbm(Trimmed(DbmEdit), mode).Problem)},
      {(&AudioEdit), Said("Audio", settings::ReadDigitalAudioCentiHz(Trimmed(AudioEdit)).Problem)},
      {(&ShareEdit), Said("Share", settings::ReadDigitalShare(Trimmed(ShareEdit)).Problem)},
  }};
}

// A missing mode counts as a problem too. The branch without problems may therefore dereference
// ChosenMode and use the power's value.
void TDigitalForm::ShowChecks() {
  QStringList problems;
  if (!ChosenMode()) problems << QStringLiteral("Mode : choose one");
  for (const Entry& entry : CheckEntries())
    if (!entry.Problem.isEmpty()) problems << entry.Problem;
  QPalette palette = MessageLabel.palette();
  palette.setColor(QPalette::WindowText, problems.isEmpty() ? QColor(Qt::black) : QColor(Qt::red));
  MessageLabel.setPalette(palette);
  if (problems.isEmpty()) {
    const auto dbm = static_cast<std::int32_t>(settings::ReadDigitalDbm(Trimmed(DbmEdit), ChosenMode()).Value);
    // The message is read without a test of its own, so the entry checks above must refuse
    // whatever CheckBeaconMessage would refuse.
    const digital::MessageCheck check =
        digital::CheckBeaconMessage(Trimmed(CallEdit), Trimmed(GridEdit), dbm, *ChosenMode());
    problems << QStringLiteral("Message : ") + QString::fromStdString(digital::MessageText(*check.Message));
  }
  MessageLabel.setText(problems.join('\n'));
  // A fixed-size dialog takes a wrapped label's height only when told it.
  MessageLabel.setFixedHeight(MessageLabel.heightForWidth(MessageWidthPx));
}

// Works in two passes: the first goes through all entries without stopping, so several wrong ones
// are each reported, and only when none was refused are values read and stored.
void TDigitalForm::OkBitBtnClick() {
  CloseAllowed = true;
  for (const Entry& entry : CheckEntries())
    if (!entry.Problem.isEmpty()) RefuseField(*entry.Edit, entry.Problem);
  // RefuseField clears CloseAllowed, which makes the flag the sign that some entry was refused.
  if (!CloseAllowed) return;
  const std::optional<digital::DigitalMode> mode = ChosenMode();
  if (!mode) {
    ShowError(QStringLiteral("Mode : choose one"));
    ModeRadioGroup.setFocus();
    // ShowError is given no field to refuse, so the dialog is kept open by hand here.
    CloseAllowed = false;
    return;
  }
  const settings::DigitalConfig stored = settings::ReadDigitalConfig(FContext.Side);
  // Starts from the stored values, so whatever the dialog has no field for is carried over
  // unchanged.
  settings::DigitalConfig entered = stored;
  entered.Mode = *mode;
  entered.Call = TrimField(CallEdit);
  entered.Grid = TrimField(GridEdit);
  // The problem is not looked at again, as CheckEntries has already accepted this text for this
  // mode.
  entered.Dbm = static_cast<std::int32_t>(settings::ReadDigitalDbm(TrimField(DbmEdit), mode).Value);
  entered.AudioCentiHz = settings::ReadDigitalAudioCentiHz(TrimField(AudioEdit)).Value;
  entered.SharePercent = static_cast<std::int32_t>(settings::ReadDigitalShare(TrimField(ShareEdit)).Value);
  // A file whose reading reported problems never counts as the same, so accepted entries are
  // written over it even if the values happen to match.
  const bool same = stored.Problems.empty() && stored.Mode == entered.Mode && stored.Call == entered.Call &&
                    stored.Grid == entered.Grid && stored.Dbm == entered.Dbm &&
                    stored.AudioCentiHz == entered.AudioCentiHz && stored.SharePercent == entered.SharePercent;
  if (same) return;  // an untouched file stays as it is
  settings::WriteDigitalConfig(FContext.Side, entered);
  // Comes after the new values are in the side configuration, so the mode choice is applied with
  // them in place.
  settings::ApplyModeChoice(FContext.Settings, FContext.Side);
  FContext.SaveSideConfig();
}

void TDigitalForm::CancelBitBtnClick() { CloseAllowed = true; }

}  // namespace vorel::ui
