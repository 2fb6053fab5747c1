/*
 * Drives the dialogs for mode, DFCW, QSK, sound and CW identification against the fixture's
 * settings. The usual path is to set Settings, show the form, compare the radio positions and
 * texts, click or type, press OK or Cancel and then read Settings, Side and the recorded messages.
 * Forms are reused from case to case, so a case has to set what it depends on before show() and
 * leave the form closed. The dialogs differ in what a refused entry leaves stored and in when
 * close() is accepted, and the tests hold each to its own rule.
 */
#include "settings/ModeConfig.h"
#include "ui/dialogs/DialogFixture.h"
#include "ui/dialogs/TCwIdForm.h"
#include "ui/dialogs/TFSKForm.h"
#include "ui/dialogs/TQskForm.h"
#include "ui/dialogs/TRatioForm.h"
#include "ui/dialogs/TToneForm.h"

namespace vorel::testing {
namespace {

using Strings = std::vector<std::string>;

// Each row is checked in both directions: the three settings must select the position, and
// choosing the position must store the three settings.
TEST_F(DialogTest, ModeDialogPositionsAreTheModeTable) {
  struct Case {
    int Position;
    bool DfcwMode;
    std::uint8_t ModeVariant;
    bool Fskcw;
    const char* Caption;
  };
  const Case cases[] = {
      {0, false, 3, false, "QRSS , dash-dot ratio = 3"},  {1, false, 2, false, "QRSS , dash-dot ratio = 2"},
      {2, true, 1, false, "DFCW , single space"},         {3, true, 2, false, "DFCW , double space"},
      {4, true, 0, false, "DFCW, half space"},            {5, false, 3, true, "FSKCW , dash-dot ratio = 3"},
      {6, false, 2, true, "FSKCW , dash-dot ratio = 2"},
  };
  ui::TRatioForm form(Context);
  for (const Case& c : cases) {
    Settings.DfcwMode = c.DfcwMode;
    Settings.ModeVariant = c.ModeVariant;
    Settings.FskcwMode = c.Fskcw;
    form.show();
    EXPECT_EQ(form.RatioRadioGroup.ItemIndex(), c.Position) << c.Caption;
    EXPECT_EQ(form.RatioRadioGroup.Item(c.Position).text(), c.Caption);
    form.CancelBitBtn.click();

    // The settings are now set against the row, so that OK has to write each of them to pass; 9 is
    // a variant that no row has.
    Settings.DfcwMode = !c.DfcwMode;
    Settings.ModeVariant = 9;
    Settings.FskcwMode = !c.Fskcw;
    // The old choice is read before OK, because the number of saves depends on whether it changes.
    // Position 5 turns FSKCW on; position 6 finds it on already and must not save again.
    const bool wasChosen = settings::FskcwChosen(Side);
    const int saves = SideSaves;
    form.show();
    form.RatioRadioGroup.Item(c.Position).click();
    form.OkBitBtn.click();
    EXPECT_EQ(Settings.DfcwMode, c.DfcwMode) << c.Caption;
    EXPECT_EQ(Settings.ModeVariant, c.ModeVariant) << c.Caption;
    EXPECT_EQ(Settings.Fskcw(), c.Fskcw) << c.Caption;
    // FSKCW lives in vorel.ini, written only when the choice changed.
    EXPECT_EQ(settings::FskcwChosen(Side), c.Fskcw) << c.Caption;
    EXPECT_EQ(SideSaves - saves, wasChosen != c.Fskcw ? 1 : 0) << c.Caption;
  }
  EXPECT_EQ(Side.Value("mode", "fskcw"), "1");
  // A pair outside the table (QRSS with variant 1) keeps the last selection.
  Settings.DfcwMode = false;
  // The selection is still 6 from the last row of the table, and a showing that finds no matching
  // row must not move it.
  Settings.ModeVariant = 1;
  form.show();
  EXPECT_EQ(form.RatioRadioGroup.ItemIndex(), 6);
}

// The digital modes beside the Morse ones: vorel.ini's [mode] digital and
// [digital] mode take the choice, the Morse mode stays for VOREL.SET.
TEST_F(DialogTest, ModeDialogOffersTheDigitalModes) {
  struct Case {
    int Position;
    const char* Caption;
    const char* Word;
  };
  const Case cases[] = {
      {7, "WSPR-2 , 2-minute periods", "wspr-2"},       {8, "FST4W-120 , 2-minute periods", "fst4w-120"},
      {9, "FST4W-300 , 5-minute periods", "fst4w-300"}, {10, "FST4W-900 , 15-minute periods", "fst4w-900"},
      {11, "FST4W-1800 , 30-minute periods", "fst4w-1800"},
  };
  // With call, locator and power present the message is whole, so none of the choices below may
  // raise a warning.
  Side.SetValue("digital", "call", "G4ABC");
  Side.SetValue("digital", "grid", "IO91");
  Side.SetValue("digital", "dbm", "37");
  // DFCW with variant 2 serves as a marker: it has to come through each digital choice unchanged.
  Settings.DfcwMode = true;
  Settings.ModeVariant = 2;
  ui::TRatioForm form(Context);
  for (const Case& c : cases) {
    const int saves = SideSaves;
    form.show();
    EXPECT_EQ(form.RatioRadioGroup.Item(c.Position).text(), c.Caption);
    form.RatioRadioGroup.Item(c.Position).click();
    form.OkBitBtn.click();
    EXPECT_EQ(Side.Value("mode", "digital"), "1") << c.Caption;
    EXPECT_EQ(Side.Value("digital", "mode"), c.Word) << c.Caption;
    EXPECT_EQ(SideSaves - saves, 1) << c.Caption;
    ASSERT_TRUE(Settings.DigitalChosen()) << c.Caption;
    EXPECT_EQ(digital::ModeWord(Settings.Digital->Mode), std::string(c.Word));
    EXPECT_TRUE(Settings.DfcwMode) << "VOREL.SET keeps the Morse mode";
    EXPECT_EQ(Settings.ModeVariant, 2);
    // The second showing reads the choice back; Cancel then closes it without a save, so the count
    // for the next case is not disturbed.
    form.show();
    EXPECT_EQ(form.RatioRadioGroup.ItemIndex(), c.Position) << "shown as chosen: " << c.Caption;
    form.CancelBitBtn.click();
  }
  EXPECT_TRUE(Box.Messages.empty()) << "the message is whole: no warning";

  // Chosen again, unchanged: vorel.ini is not written.
  const int saves = SideSaves;
  // The form is shown with the last choice, FST4W-1800, and OK is pressed without a click.
  form.show();
  form.OkBitBtn.click();
  EXPECT_EQ(SideSaves, saves);

  // A Morse mode: digital=0, the rest of [digital] kept for the next time.
  form.show();
  // Position 1 is QRSS with ratio 2. The variant was 2 before as well, so it is DfcwMode turning
  // false that shows the Morse choice was stored.
  form.RatioRadioGroup.Item(1).click();
  form.OkBitBtn.click();
  EXPECT_EQ(Side.Value("mode", "digital"), "0");
  EXPECT_EQ(Side.Value("digital", "mode"), "fst4w-1800");
  EXPECT_EQ(Side.Value("digital", "call"), "G4ABC");
  EXPECT_FALSE(Settings.DigitalChosen());
  EXPECT_FALSE(Settings.DfcwMode);
  EXPECT_EQ(Settings.ModeVariant, 2);
  EXPECT_EQ(SideSaves, saves + 1);
}

// [mode] digital= that is neither 1 nor 0: no mode is shown as chosen, and a
// choice mends the file.
TEST_F(DialogTest, ModeDialogShowsNoneForAChoiceTheFileGotWrong) {
  Side.SetValue("mode", "digital", "yes");
  // Side was written directly, so the settings have to be brought in line with it by hand before
  // the dialog is shown.
  settings::ApplyModeChoice(Settings, Side);
  ui::TRatioForm form(Context);
  form.show();
  // This leaves a button selected in the hidden form. The next showing has to clear it to -1;
  // without this step a form that merely kept its selection could pass.
  form.RatioRadioGroup.Item(0).click();
  form.CancelBitBtn.click();
  form.show();
  EXPECT_EQ(form.RatioRadioGroup.ItemIndex(), -1);
  form.RatioRadioGroup.Item(1).click();
  form.OkBitBtn.click();
  EXPECT_EQ(Side.Value("mode", "digital"), "0");
  EXPECT_FALSE(Settings.DigitalChosen());
}

// Side has no call, locator or power here. Position 9 is stored as FST4W-300 all the same, and the
// box is only a warning.
TEST_F(DialogTest, ModeDialogWarnsWhenTheDigitalMessageIsNotWhole) {
  ui::TRatioForm form(Context);
  form.show();
  form.RatioRadioGroup.Item(9).click();
  form.OkBitBtn.click();
  EXPECT_EQ(Shown(), Strings{"Warning: The digital beacon cannot send as set : see Setup > Digital"});
  EXPECT_TRUE(Settings.DigitalChosen()) << "chosen all the same: Setup > Digital completes it";
  EXPECT_EQ(Side.Value("digital", "mode"), "fst4w-300");
}

class DfcwDialogTest : public DialogTest {
 protected:
  ui::TFSKForm Form{Context};
};

// The field is in whole seconds, the setting in milliseconds: 2000 is shown as "2", and "3599",
// the largest accepted, is stored as 3599000. An empty field is no error: the form closes and the
// old gap stays. "3600" and "0.5" are refused, keep the old gap and leave the form open.
TEST_F(DfcwDialogTest, KeyGapEntries) {
  constexpr std::int32_t Before = 2000;
  struct Case {
    const char* Typed;
    std::int32_t Stored;
    bool Refused;
  };
  const Case cases[] = {{"0", 0, false},         {"3599", 3599000, false}, {" 3 ", 3000, false},
                        {"", Before, false},     {"3600", Before, true},   {"0.5", Before, true},
                        {"999999", Before, true}};
  for (const Case& c : cases) {
    // The other two settings start as the opposite of what is clicked below, so that their storing
    // can be seen even when the key gap is refused.
    Settings.KeyGapMs = Before;
    Settings.FskNormal = true;
    Settings.OmitGaps = false;
    Box.Messages.clear();
    Form.show();
    EXPECT_EQ(Form.GapEdit.text(), "2");
    Form.FskRadioGroup.Item(1).click();
    Form.OmmitBox.setChecked(true);
    Type(Form.GapEdit, c.Typed);
    Form.OkBitBtn.click();
    EXPECT_EQ(Settings.KeyGapMs, c.Stored) << c.Typed;
    EXPECT_FALSE(Settings.FskNormal) << "stored whatever the key gap";
    EXPECT_TRUE(Settings.OmitGaps) << "stored whatever the key gap";
    EXPECT_EQ(Form.isVisible(), c.Refused) << c.Typed;
    EXPECT_EQ(Shown(), c.Refused ? Strings{"Error: Key gap : invalid number (0 to 3599 s)"} : Strings{}) << c.Typed;
    if (c.Refused) {
      EXPECT_EQ(Form.focusWidget(), &Form.GapEdit) << c.Typed;
      Form.CancelBitBtn.click();
      // Direction and gap omission were stored by the refused OK, and the Cancel after it does not
      // put them back.
      EXPECT_FALSE(Settings.FskNormal) << "Cancel undoes nothing";
    }
  }
}

// Escape presses Cancel, and from then on close() is accepted, on the next showing too. The sound
// dialog differs: it refuses again after a Cancel.
TEST_F(DfcwDialogTest, CloseCommandIsRefusedUntilOkOrCancelWasUsed) {
  Form.show();
  EXPECT_FALSE(Form.close());
  PressEscape(Form);
  EXPECT_FALSE(Form.isVisible());
  Form.show();
  EXPECT_TRUE(Form.close());
}

class QskDialogTest : public DialogTest {
 protected:
  ui::TQskForm Form{Context};
};

// Choice 0 disables the two delay groups and the others tried here enable them. The second half
// sets the mode through Settings, so the groups have to be right from the showing itself, without
// a click.
TEST_F(QskDialogTest, DelayGroupsFollowTheQskChoice) {
  Settings.QskMode = 0;
  Form.show();
  EXPECT_FALSE(Form.RxRadioGroup.isEnabled());
  EXPECT_FALSE(Form.TxRadioGroup.isEnabled());
  Form.QskRadioGroup.Item(3).click();
  EXPECT_TRUE(Form.RxRadioGroup.isEnabled());
  EXPECT_TRUE(Form.TxRadioGroup.isEnabled());
  Form.QskRadioGroup.Item(0).click();
  EXPECT_FALSE(Form.RxRadioGroup.isEnabled());
  Form.CancelBitBtn.click();

  Settings.QskMode = 2;
  Form.show();
  EXPECT_EQ(Form.QskRadioGroup.ItemIndex(), 2);
  EXPECT_TRUE(Form.TxRadioGroup.isEnabled());
}

TEST_F(QskDialogTest, DelayPositions) {
  struct Case {
    std::int32_t Ms;
    int Position;
    std::int32_t StoredByOk;
  };
  // 500 ms only comes from a settings file: it shows as "0 ms" and OK stores 0.
  const Case cases[] = {{0, 0, 0}, {100, 1, 100}, {300, 2, 300}, {1000, 3, 1000}, {500, 0, 0}};
  for (const Case& c : cases) {
    // Mode 0 keeps both groups disabled, yet OK must still store their positions.
    Settings.QskMode = 0;
    Settings.QskRxDelayMs = c.Ms;
    Settings.QskTxDelayMs = c.Ms;
    Form.show();
    EXPECT_EQ(Form.RxRadioGroup.ItemIndex(), c.Position) << c.Ms;
    EXPECT_EQ(Form.TxRadioGroup.ItemIndex(), c.Position) << c.Ms;
    Form.OkBitBtn.click();
    EXPECT_EQ(Settings.QskRxDelayMs, c.StoredByOk) << "stored while the group is disabled";
    EXPECT_EQ(Settings.QskTxDelayMs, c.StoredByOk);
  }
  EXPECT_EQ(Form.RxRadioGroup.Item(0).text(), "0 ms");
}

// The two delays get different positions, 3 and 2, so a mix-up of receive and transmit would show
// as 300 and 1000 exchanged.
TEST_F(QskDialogTest, OkStoresModeAndBothDelays) {
  Form.show();
  Form.QskRadioGroup.Item(1).click();
  Form.RxRadioGroup.Item(3).click();
  Form.TxRadioGroup.Item(2).click();
  Form.OkBitBtn.click();
  EXPECT_EQ(Settings.QskMode, 1);
  EXPECT_EQ(Settings.QskRxDelayMs, 1000);
  EXPECT_EQ(Settings.QskTxDelayMs, 300);
  EXPECT_FALSE(Form.isVisible());
}

class SoundDialogTest : public DialogTest {
 protected:
  ui::TToneForm Form{Context};
};

// There are two kinds of bad entry. A number that is malformed or outside 100 to 3000 gives an
// error, keeps the form open and takes the focus. An empty field gives the other message and lets
// the form close, though nothing is stored. When both occur, as in the last row, the form stays
// open.
TEST_F(SoundDialogTest, ToneEntries) {
  const std::string dot = "Error: Dot : invalid number (100 to 3000 Hz)";
  const std::string dash = "Error: Dash : invalid number (100 to 3000 Hz)";
  const std::string empty = "Vorel: '' is not a valid integer value.";
  struct Case {
    const char* Dot;
    const char* Dash;
    bool Stored;
    Strings Messages;
    bool StaysOpen;
    const char* Focus;
  };
  // Both limits, 100 and 3000, are accepted. "4OO" has two letters O, and the fourteen digits
  // exceed any 32-bit number. With both fields wrong there are two messages, and the focus ends on
  // the dash, the later one.
  const Case cases[] = {
      {"100", "3000", true, {}, false, ""},
      {" 700 ", "0800", true, {}, false, ""},
      {"99", "404", false, {dot}, true, "dot"},
      {"400", "3001", false, {dash}, true, "dash"},
      {"99", "3001", false, {dot, dash}, true, "dash"},
      {"4OO", "500", false, {dot}, true, "dot"},
      {"12345678901234", "500", false, {dot}, true, "dot"},
      {"", "400", false, {empty}, false, ""},
      {"400", "", false, {empty}, false, ""},
      {"x", "", false, {dot, empty}, true, "dot"},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("'") + c.Dot + "' '" + c.Dash + "'";
    // Default settings bring back the tones 400 and 404 and a sidetone of 0, which the checks for
    // a refused entry rely on.
    Settings = {};
    Box.Messages.clear();
    Form.show();
    EXPECT_EQ(Form.DotEdit.text(), "400");
    EXPECT_EQ(Form.DashEdit.text(), "404");
    // These two choices are valid in each case; they must stay unstored when a tone is refused, so
    // the sidetone is then still 0 and DfcwTones false.
    Form.ToneRadioGroup.Item(1).click();
    Form.DfcwRadioGroup.Item(0).click();
    Form.DotEdit.setText(c.Dot);
    Form.DashEdit.setText(c.Dash);
    Form.OkBitBtn.click();
    EXPECT_EQ(Shown(), c.Messages) << name;
    EXPECT_EQ(Form.isVisible(), c.StaysOpen) << name;
    EXPECT_EQ(Settings.SidetoneHz, c.Stored ? 800 : 0) << name;
    EXPECT_EQ(Settings.DfcwTones, c.Stored) << name;
    if (c.Stored) {
      // The dot is compared as text, so after OK the field must hold the bare number, "700" for "
      // 700 ". The dash is compared as a number, since "0800" and 800 differ as texts.
      EXPECT_EQ(std::to_string(Settings.DotToneHz), Form.DotEdit.text().toStdString()) << name;
      EXPECT_EQ(Settings.DashToneHz, Form.DashEdit.text().toUInt()) << name;
    } else {
      EXPECT_EQ(Settings.DotToneHz, 400) << name;
      EXPECT_EQ(Settings.DashToneHz, 404) << name;
    }
    if (c.StaysOpen) {
      QWidget* focus = std::string(c.Focus) == "dot" ? &Form.DotEdit : &Form.DashEdit;
      EXPECT_EQ(Form.focusWidget(), focus) << name;
      Form.CancelBitBtn.click();
    }
  }
}

TEST_F(SoundDialogTest, ASuccessfulOkSwitchesTheAlarmOff) {
  for (int sidetone : {0, 1, 2}) {
    // Set anew in each pass, because the OK of the pass before has switched the alarm off.
    Settings.AlarmSeconds = 30;
    Box.Messages.clear();
    Form.show();
    Form.ToneRadioGroup.Item(sidetone).click();
    Form.OkBitBtn.click();
    EXPECT_EQ(Shown(), Strings{"Warning: Alarm disabled"}) << sidetone;
    EXPECT_EQ(Settings.AlarmSeconds, 0) << sidetone;
  }
  Box.Messages.clear();
  Form.show();
  Form.OkBitBtn.click();
  EXPECT_TRUE(Box.Messages.empty()) << "no alarm, no warning";
}

TEST_F(SoundDialogTest, SidetonePositionsAndRefusedAlarmKept) {
  struct Case {
    std::uint16_t Hz;
    int Position;
  };
  // The positions do not follow the frequency: 800 Hz comes before 400 Hz.
  for (const Case c : {Case{0, 0}, Case{800, 1}, Case{400, 2}}) {
    Settings.SidetoneHz = c.Hz;
    Form.show();
    EXPECT_EQ(Form.ToneRadioGroup.ItemIndex(), c.Position) << c.Hz;
    Form.CancelBitBtn.click();
  }
  Settings.AlarmSeconds = 30;
  Form.show();
  // 50 Hz is below the limit of 100, so this OK is refused and neither warns about the alarm nor
  // clears it.
  Form.DotEdit.setText("50");
  Form.OkBitBtn.click();
  EXPECT_EQ(Settings.AlarmSeconds, 30) << "a refused OK stores nothing";
}

TEST_F(SoundDialogTest, OnlyOkAndCancelClose) {
  Form.show();
  EXPECT_FALSE(Form.close());
  EXPECT_TRUE(Form.isVisible());
  PressEscape(Form);
  EXPECT_FALSE(Form.isVisible());
  Form.show();
  EXPECT_FALSE(Form.close()) << "refused again after the Cancel";
}

class CwIdDialogTest : public DialogTest {
 protected:
  ui::TCwIdForm Form{Context};
};

// The two speeds start apart, 6 and 15, so in each case at least one of them has to change for
// both to match the chosen button.
TEST_F(CwIdDialogTest, BothIdentificationsCarryTheChosenSpeed) {
  struct Case {
    int Position;
    std::uint8_t Wpm;
  };
  for (const Case c : {Case{0, 6}, Case{1, 9}, Case{2, 12}, Case{3, 15}}) {
    Settings.StartId.Wpm = 6;
    Settings.StopId.Wpm = 15;
    Form.show();
    Form.SpeedRadioGroup.Item(c.Position).click();
    Form.OK.click();
    EXPECT_EQ(Settings.StartId.Wpm, c.Wpm);
    EXPECT_EQ(Settings.StopId.Wpm, c.Wpm);
    EXPECT_FALSE(Form.isVisible());
  }
}

// In both groups position 0 means on and position 1 off. One flag starts on and the other off, and
// the clicks swap them, so a mix-up of start and stop would be noticed. 12 wpm is position 2.
TEST_F(CwIdDialogTest, EnabledFlagsAndActivation) {
  Settings.StartId.Enabled = true;
  Settings.StopId.Enabled = false;
  Settings.StartId.Wpm = Settings.StopId.Wpm = 12;
  Form.show();
  EXPECT_EQ(Form.SpeedRadioGroup.ItemIndex(), 2);
  EXPECT_EQ(Form.StartRadioGroup.ItemIndex(), 0);
  EXPECT_EQ(Form.StopRadioGroup.ItemIndex(), 1);
  Form.StartRadioGroup.Item(1).click();
  Form.StopRadioGroup.Item(0).click();
  Form.OK.click();
  EXPECT_FALSE(Settings.StartId.Enabled);
  EXPECT_TRUE(Settings.StopId.Enabled);
}

TEST_F(CwIdDialogTest, OnlyOkAndCancelClose) {
  Settings.StartId.Wpm = 9;
  Form.show();
  Form.SpeedRadioGroup.Item(3).click();
  EXPECT_FALSE(Form.close());
  PressEscape(Form);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Settings.StartId.Wpm, 9) << "Cancel stores nothing";
  // The stop speed was never set in this test: 6 is its default, and the 15 wpm chosen at position
  // 3 must not have reached it.
  EXPECT_EQ(Settings.StopId.Wpm, 6);
}

}  // namespace
}  // namespace vorel::testing
