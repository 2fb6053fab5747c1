/*
 * Edits the QSK mode and the receive and transmit delays. The mode is stored as its radio
 * position, while delays go through DelayMsAt in both directions. The delay groups are enabled
 * only for a mode other than 0, both on loading and on a click.
 */
#include "ui/dialogs/TQskForm.h"

#include <array>
#include <cstdint>

namespace vorel::ui {

namespace {

// RxRadioGroup and TxRadioGroup positions.
constexpr std::array<std::int32_t, 4> DelayMsAt = {0, 100, 300, 1000};

// Each caption must match the DelayMsAt entry at the same position, or the dialog would store a
// delay other than the one shown.
QStringList DelayCaptions() {
  return {QStringLiteral("0 ms"), QStringLiteral("100ms"), QStringLiteral("300ms"), QStringLiteral("1 s")};
}

// A delay the table does not hold (only a settings file can bring one) shows as "0 ms".
int DelayPosition(std::int32_t ms) {
  // Position 0 needs no test, as it is also the fallback. A stored 250 therefore shows as "0 ms",
  // and OK then stores 0.
  for (int p = 1; p < static_cast<int>(DelayMsAt.size()); ++p)
    if (DelayMsAt[static_cast<std::size_t>(p)] == ms) return p;
  return 0;
}

// With nothing checked the index would be -1, so the old delay is kept.
void StoreDelay(const TRadioGroup& group, std::int32_t& delayMs) {
  if (group.ItemIndex() >= 0) delayMs = DelayMsAt[static_cast<std::size_t>(group.ItemIndex())];
}

}  // namespace

TQskForm::TQskForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      QskRadioGroup(QStringLiteral("QSK :"),
                    {QStringLiteral("disabled"), QStringLiteral("between elements"),
                     QStringLiteral("between characters"), QStringLiteral("between words")}),
      RxRadioGroup(QStringLiteral("RX delay :"), DelayCaptions()),
      TxRadioGroup(QStringLiteral("TX delay :"), DelayCaptions()),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("QSK"));
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&QskRadioGroup, 0, 0, 1, 2);
  Layout.addWidget(&RxRadioGroup, 1, 0, 1, 2);
  Layout.addWidget(&TxRadioGroup, 2, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), 3, 0, 1, 2);
  // Clicked comes from user clicks only, not from SetItemIndex, which is why FormActivate calls
  // EnableDelays itself.
  connect(&QskRadioGroup, &TRadioGroup::Clicked, this, &TQskForm::QskRadioGroupClick);
  WireButtons(
      OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, [this] { CancelBitBtnClick(); });
}

void TQskForm::EnableDelays(bool enabled) {
  RxRadioGroup.setEnabled(enabled);
  TxRadioGroup.setEnabled(enabled);
}

void TQskForm::FormActivate() {
  const settings::KeyerSettings& s = FContext.Settings;
  CloseAllowed = true;
  // A mode outside the four positions leaves the selection as it was.
  QskRadioGroup.SetItemIndex(s.QskMode);
  RxRadioGroup.SetItemIndex(DelayPosition(s.QskRxDelayMs));
  TxRadioGroup.SetItemIndex(DelayPosition(s.QskTxDelayMs));
  EnableDelays(s.QskMode != 0);
}

void TQskForm::QskRadioGroupClick() {
  EnableDelays(QskRadioGroup.ItemIndex() != 0);
}

void TQskForm::OkBitBtnClick() {
  settings::KeyerSettings& s = FContext.Settings;
  CloseAllowed = true;
  // The test comes before the cast because -1 would turn into 255.
  if (QskRadioGroup.ItemIndex() >= 0) s.QskMode = static_cast<std::uint8_t>(QskRadioGroup.ItemIndex());
  // Stored even while their groups are disabled.
  StoreDelay(RxRadioGroup, s.QskRxDelayMs);
  StoreDelay(TxRadioGroup, s.QskTxDelayMs);
}

void TQskForm::CancelBitBtnClick() {
  CloseAllowed = true;
}

}  // namespace vorel::ui
