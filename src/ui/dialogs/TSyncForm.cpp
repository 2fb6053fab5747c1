#include "ui/dialogs/TSyncForm.h"

#include "settings/ClockConfig.h"

namespace vorel::ui {

TSyncForm::TSyncForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      SyncRadioGroup(QStringLiteral("Synchronisation :"),
                     {QStringLiteral("disabled"), QStringLiteral("1 minute"), QStringLiteral("2 minutes"),
                      QStringLiteral("5 minutes"), QStringLiteral("10 minutes"), QStringLiteral("30 minutes"),
                      QStringLiteral("1 hour")}),
      TimeRadioGroup(QStringLiteral("Time of day :"), {QStringLiteral("local time"), QStringLiteral("UTC")}),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Synchronisation"));
  resize(335, 440);  // an ordinary, resizable window
  setLayout(&Layout);
  Layout.addWidget(&SyncRadioGroup, 0, 0, 1, 2);
  Layout.addWidget(&TimeRadioGroup, 1, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), 2, 0, 1, 2);
  // Grabbers frame their pictures on UTC. Local marks are UTC's only where
  // the zone's offset is a whole number of periods: at +5:30 local hours fall
  // on UTC half hours, at +5:45 even local 10-minute marks miss UTC's.
  TimeRadioGroup.Item(1).setToolTip(
      QStringLiteral("Start times, synchronisation and every time shown in UTC, as grabbers frame their pictures"));
  WireButtons(OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, {});
}

void TSyncForm::FormActivate() {
  SyncRadioGroup.SetItemIndex(FContext.Settings.SyncPeriod);
  TimeRadioGroup.SetItemIndex(settings::ClockIsUtc(FContext.Side) ? 1 : 0);
}

void TSyncForm::OkBitBtnClick() {
  // No selection (a period only a damaged file holds) keeps the period.
  const int position = SyncRadioGroup.ItemIndex();
  if (position >= 0) FContext.Settings.SyncPeriod = static_cast<std::uint8_t>(position);
  const bool utc = TimeRadioGroup.ItemIndex() == 1;
  if (utc == settings::ClockIsUtc(FContext.Side)) return;
  settings::SetClockUtc(FContext.Side, utc);
  FContext.SaveSideConfig();
}

}  // namespace vorel::ui
