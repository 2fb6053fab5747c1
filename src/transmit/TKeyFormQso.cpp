// QSO mode (KeyFormMode 4): one edit box that holds, in turn, the line to
// send, the dot length in seconds and an optional start time.
#include <array>
#include <optional>

#include "core/TextConv.h"
#include "core/Timing.h"
#include "engine/Captions.h"
#include "transmit/ClockQuestion.h"
#include "transmit/Latin1.h"
#include "transmit/TKeyForm.h"

namespace vorel::transmit {

namespace {

// The three configurations of the edit box, by QsoField.
struct QsoFieldLook {
  const char* Label;
  // The button's caption names the field that a click leads to, not the one on show: the text
  // field has "Speed" on it.
  const char* Button;
  int MaxLength;
  bool UpperCase;
  const char* Hint;
};

// ShowQsoField takes entry field - 1, so the order here has to match the cases 1, 2 and 3 of the
// switches on FQsoField.
constexpr std::array<QsoFieldLook, 3> QsoFieldLooks{{
    {"Text :", "Speed", 70, true, "enter text to be transmitted (max. 70 char.)"},
    {"Speed :", "Start at", 3, false, "enter dot length in seconds (min. 1 - max. 3600)"},
    {"Start :", "Text", 6, true, "Enter start time (eg. : 14h21m30s = 142130)"},
}};

constexpr std::int32_t MinQsoDotSeconds = 1;
constexpr std::int32_t MaxQsoDotSeconds = 3600;

// The value of a digits-only text within the QSO dot lengths, else nothing.
std::optional<std::int32_t> QsoDotSeconds(std::string_view digits) {
  if (digits.empty() || !core::IsAllDigits(digits)) return std::nullopt;
  // Leading zeros are left out of the count, so "0060" has two digits that matter and gives 60.
  // With at most four left the value cannot pass 9999, which keeps the conversion below from
  // overflowing; "3601" gets this far and falls to the range check.
  const auto first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return std::nullopt;  // all zeros: below the range
  if (digits.size() - first > 4) return std::nullopt;        // five digits and more: above it
  const std::int32_t value = core::StrToInt(digits);
  if (value < MinQsoDotSeconds || value > MaxQsoDotSeconds) return std::nullopt;
  return value;
}

// "0" to "00000": an entry that keeps the dot length as it is.
bool IsZeroEntry(std::string_view text) {
  return !text.empty() && text.size() <= 5 && text.find_first_not_of('0') == std::string_view::npos;
}

}  // namespace

// The caption depends on the dot length, so the click handlers set the window title again after
// they take the speed field.
QString TKeyForm::QsoCaption() const {
  return FromLatin1(engine::QsoCaption(FSettings, FState.QsoDotMs));
}

void TKeyForm::SetupQso() {
  GrayLabel.show();
  SetShown({&BlackLabel, &BlueLabel, &MsgLabel, &TextLabel, &RepeatLabel, &PushPttButton,
            &ReleasePttButton, &PushKeyButton, &ReleaseKeyButton},
           false);
  TextEdit.setReadOnly(false);
  TextEdit.show();
  SpeedLabel.show();
  SetCancelKind(BitBtnKind::Cancel, QStringLiteral("Cancel"));
  CancelBitBtn.show();
  EditBitBtn.SetKind(BitBtnKind::Retry);
  EditBitBtn.setText(QStringLiteral("Speed"));
  EditBitBtn.show();
  TxBitBtn.SetKind(BitBtnKind::Retry);
  TxBitBtn.setText(QStringLiteral("TX"));
  TxBitBtn.show();
  FRuntime.SetupQso();
  // The window opens on the text field; this also sets the limits, the tool tip and the captions
  // that belong to it.
  ShowQsoField(1);
  TextEdit.setFocus();
}

// Puts the edit box, SpeedLabel and EditBitBtn into the configuration of field.
void TKeyForm::ShowQsoField(std::uint8_t field) {
  // The field must be 1 to 3: the index is not checked, and 0 would wrap round to a huge one.
  const QsoFieldLook& look = QsoFieldLooks[static_cast<std::size_t>(field - 1)];
  FQsoField = field;
  FEditLimits.MaxLength = look.MaxLength;
  FEditLimits.UpperCase = look.UpperCase;
  TextEdit.setToolTip(QString::fromLatin1(look.Hint));
  switch (field) {
    case 1: PutEditText(FromLatin1(FState.TxText.View())); break;
    // The state holds milliseconds and the box whole seconds: 6000 shows as "6", and
    // TakeSpeedEntry multiplies by 1000 on the way back.
    case 2: PutEditText(QString::number(FState.QsoDotMs / 1000)); break;
    default: PutEditText(FromLatin1(FSettings.StartTime.View())); break;
  }
  SetText(SpeedLabel, QString::fromLatin1(look.Label));
  EditBitBtn.setText(QString::fromLatin1(look.Button));
}

// Any text is accepted, an empty one too, so unlike the other two entries this one has no result
// to test.
void TKeyForm::TakeTextEntry() {
  FState.TxText = core::TrimSpaces(EditText());
  FState.TxTextCopy = FState.TxText;
}

// True means that the field may be left, not that the length changed. "90" stores 90000 ms; an
// empty box or "0" keeps the length; "abc" puts the length in force back into the box and returns
// false.
bool TKeyForm::TakeSpeedEntry() {
  const std::string entry = TrimEditText();
  const std::optional<std::int32_t> seconds = QsoDotSeconds(entry);
  if (seconds) {
    FState.QsoDotMs = *seconds * 1000;
    return true;
  }
  if (entry.empty() || IsZeroEntry(entry)) return true;
  PutEditText(QString::number(FState.QsoDotMs / 1000));
  return false;
}

// An empty entry is valid and clears the start time. A refused one leaves both the stored time and
// the typed text as they are.
bool TKeyForm::TakeStartTimeEntry() {
  const std::string entry = TrimEditText();
  if (!entry.empty() && !core::IsValidStartTime(entry)) return false;
  FSettings.StartTime = entry;
  return true;
}

// Each click stores the field on show and moves on: text, speed, start time, then text again. A
// refused entry stays on its field, so the user can correct it.
void TKeyForm::EditBitBtnClick() {
  if (FRun.KeyFormMode != settings::KeyFormMode::Qso) return;
  TextLabel.hide();
  switch (FQsoField) {
    case 1:
      TakeTextEntry();
      ShowQsoField(2);
      break;
    case 2:
      if (!TakeSpeedEntry()) break;
      ShowQsoField(3);
      setWindowTitle(QsoCaption());
      break;
    default:
      if (TakeStartTimeEntry()) ShowQsoField(1);
      break;
  }
}

void TKeyForm::ShowDurationPreview() {
  switch (FQsoField) {
    case 1: {
      // Measured from the box, since the text being typed is not in FState.TxText until a button
      // takes it.
      const std::int32_t seconds =
          core::TextDuration(EditText(), FState.QsoDotMs, FSettings.KeyGapMs, 0, FSettings.Timing());
      SetText(TextLabel, QStringLiteral("duration : ") + QString::fromStdString(core::FormatDuration(seconds)));
      break;
    }
    case 2: {
      const std::optional<std::int32_t> seconds = QsoDotSeconds(EditText());
      if (!seconds) {
        SetText(TextLabel, QStringLiteral("unvalid speed"));
        break;
      }
      // A valid length takes effect with the key, before any button: typing "60" stores 6000 and
      // then 60000. If "60x" follows, nothing more is stored, and TakeSpeedEntry later falls back
      // to 60.
      FState.QsoDotMs = *seconds * 1000;
      // The box holds the speed now, so the text comes from the state, where leaving the text
      // field put it.
      const std::int32_t duration = core::TextDuration(FState.TxText.View(), FState.QsoDotMs,
                                                       FSettings.KeyGapMs, 0, FSettings.Timing());
      SetText(TextLabel, QStringLiteral("duration : ") + QString::fromStdString(core::FormatDuration(duration)));
      break;
    }
    default:
      break;
  }
}

void TKeyForm::TextEditKeyUp() {
  if (FRun.KeyFormMode == settings::KeyFormMode::Qso) ShowDurationPreview();
}

void TKeyForm::TextEditClick() {
  if (FRun.KeyFormMode != settings::KeyFormMode::Qso) return;
  // The preview comes into view with a click into the text or speed field; clicks on the two
  // buttons hide it again.
  if (FQsoField == 1 || FQsoField == 2) TextLabel.show();
  ShowDurationPreview();
}

// One button starts and stops. Starting first takes whichever field is open, so an entry need not
// be confirmed with EditBitBtn, which stays disabled from here on unless the clock question is
// declined.
void TKeyForm::TxBitBtnClick() {
  EditBitBtn.setEnabled(false);
  TextLabel.hide();
  if (FRun.KeyFormMode != settings::KeyFormMode::Qso) return;
  if (FState.QsoTransmitting) {
    FRuntime.StopQso();
    TxBitBtn.hide();
    return;
  }
  // The results are not tested: after a refused speed or start time, the value stored before is
  // the one used.
  switch (FQsoField) {
    case 1:
      TakeTextEntry();
      break;
    case 2:
      TakeSpeedEntry();
      setWindowTitle(QsoCaption());
      break;
    default:
      TakeStartTimeEntry();
      break;
  }
  // A line at a time of day asks first on a free-running clock, as Start does.
  if (!FSettings.StartTime.Empty() && !StartOnThisClock(this, FRuntime.ClockHealth())) {
    // Declined: nothing was started, so the fields can be edited again and TX is still there for
    // another try.
    EditBitBtn.setEnabled(true);
    return;
  }
  // The caption changes because the next click, while FState.QsoTransmitting holds, stops the
  // sending.
  TxBitBtn.setText(QStringLiteral("RX"));
  FRuntime.StartQso(FSettings.StartTime.View());
}

}  // namespace vorel::transmit
