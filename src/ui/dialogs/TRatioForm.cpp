#include "ui/dialogs/TRatioForm.h"

#include <array>
#include <cstdint>

#include "settings/ModeConfig.h"

namespace vorel::ui {

namespace {

struct ModePair {
  const char* Caption;
  bool DfcwMode;
  std::uint8_t ModeVariant;
  bool FskcwMode = false;
};

// RatioRadioGroup positions: the same variant number means different things in
// QRSS and DFCW, told apart by DfcwMode. FSKCW has QRSS's timing and ratios.
constexpr std::array<ModePair, 7> Modes = {{
    {"QRSS , dash-dot ratio = 3", false, 3},
    {"QRSS , dash-dot ratio = 2", false, 2},
    {"DFCW , single space", true, 1},
    {"DFCW , double space", true, 2},
    {"DFCW, half space", true, 0},
    {"FSKCW , dash-dot ratio = 3", false, 3, true},
    {"FSKCW , dash-dot ratio = 2", false, 2, true},
}};

QStringList ModeCaptions() {
  QStringList captions;
  for (const ModePair& mode : Modes) captions << QString::fromLatin1(mode.Caption);
  return captions;
}

}  // namespace

TRatioForm::TRatioForm(DialogContext& context, QWidget* parent)
    : TSettingsDialog(context, parent),
      RatioRadioGroup(QString(), ModeCaptions()),
      OkBitBtn(QStringLiteral("OK")),
      CancelBitBtn(QStringLiteral("Cancel")) {
  setWindowTitle(QStringLiteral("Mode"));
  setLayout(&Layout);
  Layout.setSizeConstraint(QLayout::SetFixedSize);
  Layout.addWidget(&RatioRadioGroup, 0, 0, 1, 2);
  Layout.addWidget(&ButtonBar(), 1, 0, 1, 2);
  WireButtons(OkBitBtn, [this] { OkBitBtnClick(); }, CancelBitBtn, {});
}

void TRatioForm::FormActivate() {
  // A pair outside the table leaves the selection as it was.
  const settings::KeyerSettings& s = FContext.Settings;
  for (int p = 0; p < static_cast<int>(Modes.size()); ++p) {
    const ModePair& mode = Modes[static_cast<std::size_t>(p)];
    if (mode.DfcwMode == s.DfcwMode && mode.ModeVariant == s.ModeVariant && mode.FskcwMode == s.Fskcw())
      RatioRadioGroup.SetItemIndex(p);
  }
}

void TRatioForm::OkBitBtnClick() {
  const int position = RatioRadioGroup.ItemIndex();
  if (position < 0) return;
  const ModePair& mode = Modes[static_cast<std::size_t>(position)];
  FContext.Settings.DfcwMode = mode.DfcwMode;
  FContext.Settings.ModeVariant = mode.ModeVariant;
  FContext.Settings.FskcwMode = mode.FskcwMode;
  // VOREL.SET holds FSKCW as QRSS; the choice itself goes into vorel.ini.
  if (mode.FskcwMode == settings::FskcwChosen(FContext.Side)) return;
  settings::SetFskcwChosen(FContext.Side, mode.FskcwMode);
  if (FContext.SaveSideConfig) FContext.SaveSideConfig();
}

}  // namespace vorel::ui
