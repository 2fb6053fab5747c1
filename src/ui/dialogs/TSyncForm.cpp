#include "ui/dialogs/TSyncForm.h"

namespace vorel::ui {

TSyncForm::TSyncForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      SyncRadioGroup(QStringLiteral("Synchronisation :"),
                     {QStringLiteral("disabled"), QStringLiteral("1 minute"), QStringLiteral("2 minutes"),
                      QStringLiteral("5 minutes"), QStringLiteral("10 minutes"), QStringLiteral("30 minutes"),
                      QStringLiteral("1 hour")}),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Synchronisation"));
  resize(335, 360);  // an ordinary, resizable window
  setLayout(&Layout);
  Layout.addWidget(&SyncRadioGroup, 0, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), 1, 0, 1, 2);
  WireButtons(OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, {});
}

void TSyncForm::FormActivate() {
  SyncRadioGroup.SetItemIndex(FContext.Settings.SyncPeriod);
}

void TSyncForm::OkBitBtnClick() {
  // No selection (a period only a damaged file holds) keeps the period.
  const int position = SyncRadioGroup.ItemIndex();
  if (position >= 0) FContext.Settings.SyncPeriod = static_cast<std::uint8_t>(position);
}

}  // namespace vorel::ui
