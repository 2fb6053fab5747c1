/*
 * Lets the user edit the sidetone and the DFCW dot and dash tones held in the shared settings.
 * FormActivate copies the settings into the controls, and OkBitBtnClick copies them back once
 * CheckTone has accepted both edit boxes. Until then the settings stay untouched, so a refused or
 * cancelled edit leaves no half-stored tones.
 */
#include "ui/dialogs/TToneForm.h"

#include <array>
#include <cstdint>

namespace vorel::ui {

namespace {

// ToneRadioGroup positions.
constexpr std::array<std::uint16_t, 3> SidetoneHzAt = {0, 800, 400};

}  // namespace

TToneForm::TToneForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      CwLabel(QStringLiteral("CW and QRSS :")),
      ToneRadioGroup(QStringLiteral("Sidetone :"),
                     {QStringLiteral("disabled"), QStringLiteral("800Hz"), QStringLiteral("400Hz")}),
      DfcwLabel(QStringLiteral("DFCW :")),
      DfcwRadioGroup(QString(), {QStringLiteral("enabled"), QStringLiteral("disabled")}, 2),
      DotLabel(QStringLiteral("Dot (Hz) :")),
      DashLabel(QStringLiteral("Dash (Hz) :")),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Sound"));
  ToneRadioGroup.setToolTip(QStringLiteral("select sidetone"));
  const QString dotHint = QStringLiteral("select dot frequency (100Hz - 3000Hz)");
  DotLabel.setToolTip(dotHint);
  DotEdit.setToolTip(dotHint);
  const QString dashHint = QStringLiteral("select dash frequency (100 - 3000Hz)");
  DashLabel.setToolTip(dashHint);
  DashEdit.setToolTip(dashHint);
  DotEdit.setValidator(&FUpperCase);
  DashEdit.setValidator(&FUpperCase);
  // Layout and the controls are members, destroyed before the QWidget base. Each has thus left its
  // Qt parent by the time that base deletes its remaining children.
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&CwLabel, 0, 0);
  Layout.addWidget(&ToneRadioGroup, 1, 0, 4, 1);
  Layout.addWidget(&DfcwLabel, 0, 1, 1, 2);
  Layout.addWidget(&DfcwRadioGroup, 1, 1, 1, 2);
  Layout.addWidget(&DotLabel, 2, 1);
  Layout.addWidget(&DotEdit, 2, 2);
  Layout.addWidget(&DashLabel, 3, 1);
  Layout.addWidget(&DashEdit, 3, 2);
  Layout.addWidget(&ButtonBar(), 5, 0, 1, 3);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TToneForm::FormActivate() {
  const settings::KeyerSettings& s = FContext.Settings;
  CloseAllowed = false;
  // Finds the button by value: 400 Hz selects position 2. A frequency absent from the table
  // selects nothing, so the group keeps the position it had.
  for (int p = 0; p < static_cast<int>(SidetoneHzAt.size()); ++p)
    if (SidetoneHzAt[static_cast<std::size_t>(p)] == s.SidetoneHz) ToneRadioGroup.SetItemIndex(p);
  DfcwRadioGroup.SetItemIndex(s.DfcwTones ? 0 : 1);
  DotEdit.setText(QString::number(s.DotToneHz));
  DashEdit.setText(QString::number(s.DashToneHz));
}

// The range limit of 3000 makes the narrowing to 16 bits lossless.
std::optional<std::uint16_t> TToneForm::CheckTone(QLineEdit& field, const QString& message) {
  const auto hz = TakeDigits(field, FieldText(field), {100, 3000, "Hz"}, message);
  if (!hz) return std::nullopt;
  return static_cast<std::uint16_t>(*hz);
}

void TToneForm::OkBitBtnClick() {
  settings::KeyerSettings& s = FContext.Settings;
  // Set ahead of the checks, so this line cannot overwrite what a check does to the flag.
  CloseAllowed = true;
  TrimField(DotEdit);
  TrimField(DashEdit);
  // Both tones are checked, so both messages appear when both are wrong.
  const auto dotHz = CheckTone(DotEdit, QStringLiteral("Dot : invalid number"));
  const auto dashHz = CheckTone(DashEdit, QStringLiteral("Dash : invalid number"));
  if (!dotHz || !dashHz) return;  // nothing at all is stored
  // Position 1 stores 800 and position 0 stores 0, which is no sidetone. A negative index would
  // fall outside the table, so the stored frequency is then kept.
  if (const int p = ToneRadioGroup.ItemIndex(); p >= 0)
    s.SidetoneHz = SidetoneHzAt[static_cast<std::size_t>(p)];
  s.DfcwTones = DfcwRadioGroup.ItemIndex() == 0;
  s.DotToneHz = *dotHz;
  s.DashToneHz = *dashHz;
  // Depends on the alarm alone: it is switched off even when the sidetone and the DFCW tones are
  // both disabled.
  if (s.AlarmSeconds > 0) {
    ShowWarning(QStringLiteral("Alarm disabled"));
    s.AlarmSeconds = 0;
  }
}

// Nothing needs restoring, since only an accepted OK writes to the settings.
void TToneForm::CancelBitBtnClick() {
  CloseAllowed = true;
}

}  // namespace vorel::ui
