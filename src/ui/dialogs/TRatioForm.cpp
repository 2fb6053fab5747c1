#include "ui/dialogs/TRatioForm.h"

#include <array>
#include <cstdint>
#include <optional>

#include "settings/ModeConfig.h"

namespace vorel::ui {

namespace {

struct ModePair {
  const char* Caption;
  bool DfcwMode;
  std::uint8_t ModeVariant;
  bool FskcwMode = false;
  std::optional<digital::DigitalMode> Digital = std::nullopt;
};

using digital::DigitalMode;

// RatioRadioGroup positions: the same variant number means different things in
// QRSS and DFCW, told apart by DfcwMode. FSKCW has QRSS's timing and ratios.
// A digital mode leaves the Morse mode as it is (VOREL.SET has no room for
// it), so its pair is not used.
constexpr std::array<ModePair, 12> Modes = {{
    {"QRSS , dash-dot ratio = 3", false, 3},
    {"QRSS , dash-dot ratio = 2", false, 2},
    {"DFCW , single space", true, 1},
    {"DFCW , double space", true, 2},
    {"DFCW, half space", true, 0},
    {"FSKCW , dash-dot ratio = 3", false, 3, true},
    {"FSKCW , dash-dot ratio = 2", false, 2, true},
    {"WSPR-2 , 2-minute periods", false, 0, false, DigitalMode::Wspr2},
    {"FST4W-120 , 2-minute periods", false, 0, false, DigitalMode::Fst4w120},
    {"FST4W-300 , 5-minute periods", false, 0, false, DigitalMode::Fst4w300},
    {"FST4W-900 , 15-minute periods", false, 0, false, DigitalMode::Fst4w900},
    {"FST4W-1800 , 30-minute periods", false, 0, false, DigitalMode::Fst4w1800},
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
  // A pair outside the table, or a digital mode vorel.ini does not name,
  // leaves the selection as it was.
  const settings::KeyerSettings& s = FContext.Settings;
  // [mode] digital= neither 1 nor 0: neither kind is known to be meant, none is shown.
  if (s.Digital && !s.Digital->ChoiceProblem.empty()) {
    RatioRadioGroup.ClearItemIndex();
    return;
  }
  const bool chosen = s.Digital && s.Digital->Chosen;
  const std::optional<DigitalMode> digital =
      chosen ? digital::ParseModeWord(FContext.Side.Value(settings::DigitalSection, "mode")) : std::nullopt;
  for (int p = 0; p < static_cast<int>(Modes.size()); ++p) {
    const ModePair& mode = Modes[static_cast<std::size_t>(p)];
    const bool morse = !chosen && !mode.Digital && mode.DfcwMode == s.DfcwMode &&
                       mode.ModeVariant == s.ModeVariant && mode.FskcwMode == s.Fskcw();
    if (morse || (digital && mode.Digital == digital)) RatioRadioGroup.SetItemIndex(p);
  }
}

void TRatioForm::OkBitBtnClick() {
  const int position = RatioRadioGroup.ItemIndex();
  if (position < 0) return;
  const ModePair& mode = Modes[static_cast<std::size_t>(position)];
  settings::KeyerSettings& s = FContext.Settings;
  // VOREL.SET holds FSKCW as QRSS and keeps the Morse mode under a digital
  // one; the choices themselves go into vorel.ini.
  bool changed = settings::SetDigitalChosen(FContext.Side, mode.Digital);
  if (!mode.Digital) {
    s.DfcwMode = mode.DfcwMode;
    s.ModeVariant = mode.ModeVariant;
    s.FskcwMode = mode.FskcwMode;
    changed = settings::SetFskcwChosen(FContext.Side, mode.FskcwMode) || changed;
  }
  settings::ApplyModeChoice(s, FContext.Side);
  if (changed && FContext.SaveSideConfig) FContext.SaveSideConfig();
  if (s.Digital && !s.Digital->Message())
    ShowWarning(QStringLiteral("The digital beacon cannot send as set : see Setup > Digital"));
}

}  // namespace vorel::ui
