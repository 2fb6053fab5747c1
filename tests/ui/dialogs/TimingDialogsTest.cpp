/*
 * Types into the repeat, start time, sync and alarm dialogs, clicks their buttons and checks what
 * reaches Settings, which messages appear and whether the dialog stays open. The forms load their
 * fields from Settings when shown, so a test seeds Settings first, then calls show(), acts and
 * compares. Table-driven tests reuse one form for all rows, so a row resets what it checks and
 * ends with the dialog closed. OK can store values and still keep the dialog open; Cancel then
 * puts back those from the opening.
 */
#include <QCloseEvent>

#include "ui/dialogs/DialogFixture.h"
#include "ui/dialogs/TRepeatForm.h"
#include "ui/dialogs/TStartTimeForm.h"
#include "ui/dialogs/TSyncForm.h"
#include "ui/dialogs/TWarnForm.h"

namespace vorel::testing {
namespace {

using Strings = std::vector<std::string>;

const std::string RepeatRefused = "Error: Repeat text : invalid number (0 to 255)";
const std::string IntervalRefused = "Error: Interval : invalid number (0 to 255 min.)";
// An empty field takes another path than a malformed one: this message appears, and the field by
// itself does not keep the dialog open.
const std::string EmptyField = "Vorel: '' is not a valid integer value.";

class RepeatDialogTest : public DialogTest {
 protected:
  ui::TRepeatForm Form{Context};
};

// The fields are handled in order, repeat then interval, and a valid one is stored even when the
// other is refused. With 7 and 9 stored before, '256' and '3' leave the count at 7 but set the
// interval to 3.
TEST_F(RepeatDialogTest, OkHandlesEachFieldOnItsOwn) {
  constexpr std::uint8_t Count = 7, Interval = 9;
  struct Case {
    const char* Repeat;
    const char* IntervalText;
    std::uint8_t CountAfter, IntervalAfter;
    Strings Messages;
    bool StaysOpen;
    const char* Focus;  // "repeat", "interval" or "" when the dialog closed
  };
  // An empty repeat text ends the OK early: with '' and '10' the valid interval is not stored and
  // stays 9. In the last row '5a' is refused first, so the dialog stays open although the empty
  // interval alone would have let it close. Leading zeros are accepted: '00012' gives 12.
  const Case cases[] = {
      {"5", "10", 5, 10, {}, false, ""},
      {"0", "0", 0, 0, {}, false, ""},
      {"255", "255", 255, 255, {}, false, ""},
      {"00012", "1", 12, 1, {}, false, ""},
      {" 5", "10", Count, 10, {RepeatRefused}, true, "repeat"},
      {"5", "10 ", 5, Interval, {IntervalRefused}, true, "interval"},
      {"256", "3", Count, 3, {RepeatRefused}, true, "repeat"},
      {"2", "99999", 2, Interval, {IntervalRefused}, true, "interval"},
      {"x", "-1", Count, Interval, {RepeatRefused, IntervalRefused}, true, "interval"},
      {"", "10", Count, Interval, {EmptyField}, false, ""},
      {"5", "", 5, Interval, {EmptyField}, false, ""},
      {"5a", "", Count, Interval, {RepeatRefused, EmptyField}, true, "repeat"},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("'") + c.Repeat + "' '" + c.IntervalText + "'";
    Settings.RepeatCount = Count;
    Settings.RepeatInterval = Interval;
    // Starts as true so that the false expected below shows that the dialog cleared it.
    Run.DialogCancelled = true;
    Box.Messages.clear();
    Form.show();
    Type(Form.RepeatEdit, c.Repeat);
    Type(Form.IntervalEdit, c.IntervalText);
    Form.OkBitBtn.click();
    EXPECT_EQ(Settings.RepeatCount, c.CountAfter) << name;
    EXPECT_EQ(Settings.RepeatInterval, c.IntervalAfter) << name;
    EXPECT_EQ(Shown(), c.Messages) << name;
    EXPECT_EQ(Form.isVisible(), c.StaysOpen) << name;
    EXPECT_FALSE(Run.DialogCancelled) << name;
    if (c.StaysOpen) {
      QWidget* focus = std::string(c.Focus) == "repeat" ? &Form.RepeatEdit : &Form.IntervalEdit;
      EXPECT_EQ(Form.focusWidget(), focus) << name;
      // After a refused OK, close() is turned down as well, so the row ends with Cancel. A form
      // left visible would give the next row's show() nothing to do, and its fields would not be
      // reloaded.
      EXPECT_FALSE(Form.close()) << name;
      Form.CancelBitBtn.click();
    }
  }
}

TEST_F(RepeatDialogTest, CancelUndoesAPartlyFailedOk) {
  Settings.RepeatCount = 3;
  Settings.RepeatInterval = 0;
  Form.show();
  EXPECT_EQ(Form.RepeatEdit.text(), "3");
  EXPECT_EQ(Form.focusWidget(), &Form.RepeatEdit);
  Type(Form.RepeatEdit, "x");
  Type(Form.IntervalEdit, "10");
  Form.OkBitBtn.click();
  // The valid interval is already stored although the repeat text was refused. Otherwise Cancel
  // would have nothing to undo, hence an assertion that stops the test.
  ASSERT_EQ(Settings.RepeatInterval, 10);
  PressEscape(Form);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Settings.RepeatCount, 3);
  EXPECT_EQ(Settings.RepeatInterval, 0);
  EXPECT_FALSE(Run.DialogCancelled) << "the repeat dialog does not report Cancel";
}

TEST_F(RepeatDialogTest, FieldsTakeFiveCharactersInCapitals) {
  Form.show();
  Type(Form.RepeatEdit, "1234567");
  EXPECT_EQ(Form.RepeatEdit.text(), "12345");
  Type(Form.IntervalEdit, "1e");
  EXPECT_EQ(Form.IntervalEdit.text(), "1E");
}

class StartTimeDialogTest : public DialogTest {
 protected:
  ui::TStartTimeForm Form{Context};
};

TEST_F(StartTimeDialogTest, StartTimes) {
  struct Case {
    const char* Typed;
    const char* Stored;
    bool Refused;
  };
  // A time is six digits for hours, minutes and seconds, up to 235959: 240000, 126000 and 123460
  // each have one part just past its range. Refused text is stored all the same, so Stored equals
  // Typed in each row, and it takes Cancel to bring back 101010.
  const Case cases[] = {
      {"235959", "235959", false}, {"000000", "000000", false}, {" 12000", "12000", true},
      {"240000", "240000", true},  {"126000", "126000", true},  {"123460", "123460", true},
      {"1200", "1200", true},      {"12a000", "12a000", true},  {"12:00:", "12:00:", true},
  };
  for (const Case& c : cases) {
    Settings.StartTime = "101010";
    Box.Messages.clear();
    Form.show();
    EXPECT_EQ(Form.StartEdit.selectedText(), "101010") << "typing replaces the old time";
    Type(Form.StartEdit, c.Typed);
    Form.OkBitBtn.click();
    EXPECT_EQ(Settings.StartTime.Str(), c.Stored) << c.Typed;
    EXPECT_EQ(Form.isVisible(), c.Refused) << c.Typed;
    EXPECT_EQ(Shown(), c.Refused ? Strings{"Error: invalid start time"} : Strings{}) << c.Typed;
    EXPECT_FALSE(Run.DialogCancelled) << c.Typed;
    if (c.Refused) {
      EXPECT_EQ(Form.focusWidget(), &Form.StartEdit) << c.Typed;
      Form.CancelBitBtn.click();
      EXPECT_EQ(Settings.StartTime.Str(), "101010") << c.Typed;
      EXPECT_TRUE(Run.DialogCancelled) << c.Typed;
    }
  }
}

// The title bar's close command and Alt+F4 reach the dialog as a close event:
// Cancel, whatever was typed and whether or not an OK was refused before.
TEST_F(StartTimeDialogTest, CloseCommandIsCancel) {
  struct Case {
    const char* Name;
    const char* Typed;
    bool OkFirst;
  };
  // In the last row OK has already put 999999 into Settings, so closing has to restore the old
  // time and not merely leave it alone.
  const Case cases[] = {
      {"untouched", "", false},
      {"valid time typed", "123456", false},
      {"invalid time typed", "999999", false},
      {"after a refused OK", "999999", true},
  };
  for (const Case& c : cases) {
    Settings.StartTime = "101010";
    Run.DialogCancelled = false;
    Form.show();
    if (*c.Typed != 0) Type(Form.StartEdit, c.Typed);
    if (c.OkFirst) {
      Form.OkBitBtn.click();
      ASSERT_TRUE(Form.isVisible()) << c.Name;
    }
    // Sent straight to the form instead of calling close(), so the test can read isAccepted() and
    // the form's own handling has to hide it.
    QCloseEvent close;
    QApplication::sendEvent(&Form, &close);
    EXPECT_TRUE(close.isAccepted()) << c.Name;
    EXPECT_FALSE(Form.isVisible()) << c.Name;
    EXPECT_EQ(Settings.StartTime.Str(), "101010") << c.Name;
    EXPECT_TRUE(Run.DialogCancelled) << c.Name;
    EXPECT_EQ(Form.result(), QDialog::Rejected) << c.Name;
  }
}

TEST_F(DialogTest, SyncDialogMapsPositionsToPeriods) {
  ui::TSyncForm form(Context);
  // Each round picks the mirrored position, first with Cancel and then with OK: period 1 clicks
  // item 5 and expects 5 after OK. In round 3 the click lands on the position already selected.
  for (std::uint8_t period = 0; period <= 6; ++period) {
    Settings.SyncPeriod = period;
    form.show();
    EXPECT_EQ(form.SyncRadioGroup.ItemIndex(), period);
    form.SyncRadioGroup.Item(6 - period).click();
    form.CancelBitBtn.click();
    EXPECT_EQ(Settings.SyncPeriod, period) << "Cancel changes nothing";
    form.show();
    form.SyncRadioGroup.Item(6 - period).click();
    form.OkBitBtn.click();
    EXPECT_EQ(Settings.SyncPeriod, 6 - period);
    EXPECT_FALSE(form.isVisible());
  }
  EXPECT_EQ(form.SyncRadioGroup.Item(6).text(), "1 hour");
}

// The time of day goes into vorel.ini, saved at once, and only when it changed.
TEST_F(DialogTest, SyncDialogChoosesLocalTimeOrUtc) {
  ui::TSyncForm form(Context);
  EXPECT_EQ(form.TimeRadioGroup.Item(0).text(), "local time");
  EXPECT_EQ(form.TimeRadioGroup.Item(1).text(), "UTC");
  struct Case {
    const char* Before;  // [clock] time= as the file has it; "" none
    int Click;           // position clicked: 0 local time, 1 UTC; -1 none
    bool Ok;
    const char* After;
    int Saves;
  };
  // A missing key means local time and stays missing when local time is confirmed, with no save.
  // Going from utc to local stores 'local' explicitly rather than removing the key.
  const Case cases[] = {
      {"", -1, true, "", 0},          // the files of existing users stay as they are
      {"", 0, true, "", 0},           // local is what they had
      {"", 1, false, "", 0},          // Cancel
      {"", 1, true, "utc", 1},
      {"utc", 0, true, "local", 1},
      {"utc", 1, true, "utc", 0},
      {"garbage", 1, true, "utc", 1},  // read as local, so UTC is a change
  };
  for (const Case& c : cases) {
    // A fresh config drops the key written by the row before, and an empty Before leaves it absent
    // rather than set to an empty text.
    Side = settings::SideConfig{};
    if (*c.Before != '\0') Side.SetValue("clock", "time", c.Before);
    SideSaves = 0;
    form.show();
    EXPECT_EQ(form.TimeRadioGroup.ItemIndex(), std::string(c.Before) == "utc" ? 1 : 0) << c.Before;
    if (c.Click >= 0) form.TimeRadioGroup.Item(c.Click).click();
    (c.Ok ? form.OkBitBtn : form.CancelBitBtn).click();
    EXPECT_EQ(Side.Value("clock", "time"), c.After)
        << c.Before << " " << c.Click;
    EXPECT_EQ(SideSaves, c.Saves) << c.Before << " " << c.Click;
    EXPECT_FALSE(form.isVisible());
  }
}

TEST_F(DialogTest, SyncDialogKeepsAPeriodOutsideItsList) {
  ui::TSyncForm form(Context);
  // The list has positions 0 to 6, so 9 matches none of them. OK without a click must leave it;
  // storing a position regardless would lose the value.
  Settings.SyncPeriod = 9;
  form.show();
  form.OkBitBtn.click();
  EXPECT_EQ(Settings.SyncPeriod, 9);
}

class AlarmDialogTest : public DialogTest {
 protected:
  ui::TWarnForm Form{Context};
};

TEST_F(AlarmDialogTest, AlarmEntriesAndTheSidetone) {
  struct Case {
    const char* Typed;
    std::uint16_t Sidetone;
    std::uint16_t AlarmAfter, SidetoneAfter;
    Strings Messages;
    bool StaysOpen;
  };
  constexpr std::uint16_t Before = 12;
  // A nonzero alarm switches the sidetone off and warns if it was on: 30 with 800 Hz warns and
  // stores 0, 30 with 0 Hz stays silent. Empty text counts as 0 and keeps the sidetone. A refused
  // entry changes neither value. Unlike in the repeat dialog, a leading blank is accepted: ' 99'
  // gives 99.
  const Case cases[] = {
      {"", 800, 0, 800, {}, false},
      {"30", 800, 30, 0, {"Warning: Sidetone disabled"}, false},
      {"30", 0, 30, 0, {}, false},
      {" 99", 400, 99, 0, {"Warning: Sidetone disabled"}, false},
      {"999", 0, 999, 0, {}, false},
      {"0", 400, 0, 400, {}, false},
      {"3a", 800, Before, 800, {"Error: Alarm time : invalid number (0 to 999 s)"}, true},
      {"-1", 800, Before, 800, {"Error: Alarm time : invalid number (0 to 999 s)"}, true},
  };
  for (const Case& c : cases) {
    Settings.AlarmSeconds = Before;
    Settings.SidetoneHz = c.Sidetone;
    Box.Messages.clear();
    Form.show();
    EXPECT_EQ(Form.WarnEdit.text(), "12");
    Form.WarnEdit.setText(c.Typed);
    Form.OkBitBtn.click();
    EXPECT_EQ(Settings.AlarmSeconds, c.AlarmAfter) << c.Typed;
    EXPECT_EQ(Settings.SidetoneHz, c.SidetoneAfter) << c.Typed;
    EXPECT_EQ(Shown(), c.Messages) << c.Typed;
    EXPECT_EQ(Form.isVisible(), c.StaysOpen) << c.Typed;
    if (c.StaysOpen) {
      EXPECT_EQ(Form.focusWidget(), &Form.WarnEdit);
      EXPECT_FALSE(Form.close());
      PressEscape(Form);
      EXPECT_FALSE(Form.isVisible());
    }
  }
}

// The field's value is selected when the dialog opens: typing replaces it,
// on the first opening too.
TEST_F(AlarmDialogTest, TypingReplacesTheShownValue) {
  Settings.AlarmSeconds = 0;
  Form.show();
  QTest::keyClicks(&Form.WarnEdit, "5");  // no clearing first, as a user types
  EXPECT_EQ(Form.WarnEdit.text(), "5");
}

TEST_F(AlarmDialogTest, CancelRestoresTheAlarm) {
  Settings.AlarmSeconds = 20;
  Form.show();
  Type(Form.WarnEdit, "5");
  Form.CancelBitBtn.click();
  EXPECT_EQ(Settings.AlarmSeconds, 20);
  EXPECT_FALSE(Form.isVisible());
}

}  // namespace
}  // namespace vorel::testing
