/*
 * Edits the speed and the on/off choice of the start and stop identifications. FormActivate maps
 * the settings to radio positions and OKClick maps them back, with position -1 (nothing checked)
 * leaving a setting alone. Closing is disallowed from FormActivate until one of the two button
 * handlers sets CloseAllowed.
 */
#include "ui/dialogs/TCwIdForm.h"

#include <array>
#include <cstdint>

namespace vorel::ui {

namespace {

// SpeedRadioGroup positions.
constexpr auto WpmAt = settings::IdWpmChoices;

// The order matters: StoreEnabled and FormActivate both take position 0 as enabled.
QStringList EnabledCaptions() {
  return {QStringLiteral("enabled"), QStringLiteral("disabled")};
}

void StoreEnabled(const TRadioGroup& group, bool& enabled) {
  if (group.ItemIndex() >= 0) enabled = group.ItemIndex() == 0;
}

}  // namespace

// The speed captions must stay in the order of IdWpmChoices, because the checked position is used
// as an index into it.
TCwIdForm::TCwIdForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      SpeedRadioGroup(QStringLiteral("CW Speed :"),
                      {QStringLiteral("6 WPM"), QStringLiteral("9 WPM"), QStringLiteral("12 WPM"),
                       QStringLiteral("15 WPM")},
                      2),
      StartRadioGroup(QStringLiteral("Start text :"), EnabledCaptions(), 2),
      StopRadioGroup(QStringLiteral("Stop text :"), EnabledCaptions(), 2),
      OK(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("CW identification"));
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&SpeedRadioGroup, 0, 0, 1, 2);
  Layout.addWidget(&StartRadioGroup, 1, 0, 1, 2);
  Layout.addWidget(&StopRadioGroup, 2, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), 3, 0, 1, 2);
  WireButtons(
      OK, [this] { OKClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TCwIdForm::FormActivate() {
  const settings::KeyerSettings& s = FContext.Settings;
  CloseAllowed = false;
  // The start identification alone decides the speed shown. A speed outside the table checks
  // nothing new; if no button was checked before, OKClick then keeps the stored speed.
  for (int p = 0; p < static_cast<int>(WpmAt.size()); ++p)
    if (WpmAt[static_cast<std::size_t>(p)] == s.StartId.Wpm) SpeedRadioGroup.SetItemIndex(p);
  StartRadioGroup.SetItemIndex(s.StartId.Enabled ? 0 : 1);
  StopRadioGroup.SetItemIndex(s.StopId.Enabled ? 0 : 1);
}

void TCwIdForm::OKClick() {
  settings::KeyerSettings& s = FContext.Settings;
  if (const int p = SpeedRadioGroup.ItemIndex(); p >= 0) s.StartId.Wpm = WpmAt[static_cast<std::size_t>(p)];
  StoreEnabled(StartRadioGroup, s.StartId.Enabled);
  StoreEnabled(StopRadioGroup, s.StopId.Enabled);
  // Both identifications always share one speed.
  s.StopId.Wpm = s.StartId.Wpm;
  CloseAllowed = true;
}

// Nothing needs undoing, since the settings are written only in OKClick.
void TCwIdForm::CancelBitBtnClick() {
  CloseAllowed = true;
}

}  // namespace vorel::ui
