// Setup > Digital: [digital] of vorel.ini through the dialog, checked as it is typed.

#include <gtest/gtest.h>

#include "settings/DigitalConfig.h"
#include "ui/dialogs/DialogFixture.h"
#include "ui/dialogs/TDigitalForm.h"

namespace vorel {
namespace {

using testing::DialogTest;
using testing::Type;
using Strings = std::vector<std::string>;

// The form is constructed before a test writes anything into Side, so the tests fill Side first
// and call show() afterwards.
class DigitalDialogTest : public DialogTest {
 protected:
  ui::TDigitalForm Form{Context};

  // A complete station whose message is "G4ABC IO91 37". Tests start from it and spoil single
  // entries, so that a complaint can come only from what they changed.
  void WriteStation() {
    Side.SetValue("mode", "digital", "1");
    Side.SetValue("digital", "mode", "fst4w-300");
    Side.SetValue("digital", "call", "G4ABC");
    Side.SetValue("digital", "grid", "IO91");
    Side.SetValue("digital", "dbm", "37");
  }
  QString Said() const { return Form.MessageLabel.text(); }
  // The label's colour is the second sign of a problem beside its text; it is read from the
  // palette, so a colour set by a style sheet would not be seen here.
  bool Red() const { return Form.MessageLabel.palette().color(QPalette::WindowText) == QColor(Qt::red); }
};

TEST_F(DigitalDialogTest, ShowsTheFileAsWritten) {
  WriteStation();
  Side.SetValue("digital", "audio_hz", "1400.5");
  Form.show();
  EXPECT_EQ(Form.windowTitle(), "Digital");
  // The buttons run from WSPR-2 at 0 to FST4W-1800 at 4, so the stored "fst4w-300" is position 2.
  // The audio frequency is shown as written, and the share, which Side lacks, as 100.
  ASSERT_EQ(Form.ModeRadioGroup.Count(), 5);
  EXPECT_EQ(Form.ModeRadioGroup.Item(0).text(), "WSPR-2");
  EXPECT_EQ(Form.ModeRadioGroup.Item(4).text(), "FST4W-1800");
  EXPECT_EQ(Form.ModeRadioGroup.ItemIndex(), 2);
  EXPECT_EQ(Form.CallEdit.text(), "G4ABC");
  EXPECT_EQ(Form.GridEdit.text(), "IO91");
  EXPECT_EQ(Form.DbmEdit.text(), "37");
  EXPECT_EQ(Form.AudioEdit.text(), "1400.5");
  EXPECT_EQ(Form.ShareEdit.text(), "100") << "missing: the default";
  EXPECT_EQ(Said(), "Message : G4ABC IO91 37");
  EXPECT_FALSE(Red());
  Form.CancelBitBtn.click();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(SideSaves, 0);
}

// What is typed is checked at once, by the rules the file is read with; the
// power's steps follow the mode.
TEST_F(DigitalDialogTest, ChecksAsTypingGoes) {
  WriteStation();
  Form.show();
  // Edit chooses what a step does: with an edit box, Typed goes into it and Mode is ignored; with
  // nullptr the button at position Mode is clicked.
  struct Step {
    QLineEdit* Edit;  // nullptr: the mode
    const char* Typed;
    int Mode;
    const char* Said;
  };
  // The steps build on each other, since the form is not reset between them. 38 dBm is right while
  // FST4W-300 is chosen and turns wrong by the click on WSPR-2 alone, because 38 ends in 8; 37
  // mends it. Each wrong entry is put right before the next one is spoilt, so the label holds one
  // problem at a time. 5000 Hz is still accepted, 99.99 is not.
  const Step steps[] = {
      {&Form.CallEdit, "G4ABC/P", -1,
       "Call : a callsign with \"/\" (a prefix or suffix) needs a compound-call message, which this beacon message "
       "cannot carry: give the callsign without it"},
      {&Form.CallEdit, "g4abc", -1, "Message : G4ABC IO91 37"},
      {&Form.DbmEdit, "38", -1, "Message : G4ABC IO91 38"},
      {nullptr, "", 0, "Power : WSPR carries only powers ending in 0, 3 or 7 dBm"},
      {&Form.DbmEdit, "37", -1, "Message : G4ABC IO91 37"},
      {&Form.DbmEdit, "61", -1, "Power : the power is 0 to 60 dBm"},
      {&Form.DbmEdit, "3 7", -1, "Power : not a power in whole dBm"},
      {&Form.DbmEdit, "30", -1, "Message : G4ABC IO91 30"},
      {&Form.GridEdit, "IO91WM", -1, "Locator : the beacon message carries the 4-character locator only (IO91 of IO91WM)"},
      {&Form.GridEdit, "IO91", -1, "Message : G4ABC IO91 30"},
      {&Form.AudioEdit, "99.99", -1, "Audio : not a frequency from 100 to 5000 Hz"},
      {&Form.AudioEdit, "5000", -1, "Message : G4ABC IO91 30"},
      {&Form.ShareEdit, "0", -1, "Share : not a percentage of the periods from 1 to 100"},
      {&Form.ShareEdit, "20", -1, "Message : G4ABC IO91 30"},
  };
  for (const Step& step : steps) {
    // Type clears the box and sends key by key, so the check also meets the unfinished texts; only
    // what is said after the last key is compared.
    if (step.Edit != nullptr)
      Type(*step.Edit, QString::fromLatin1(step.Typed));
    else
      Form.ModeRadioGroup.Item(step.Mode).click();
    EXPECT_EQ(Said().toStdString(), step.Said) << step.Typed;
    EXPECT_EQ(Red(), !Said().startsWith("Message")) << step.Typed;
  }
  EXPECT_TRUE(Box.Messages.empty()) << "typing shows no box";
  Form.CancelBitBtn.click();
}

// Two long problems at once are shown whole, above the buttons.
TEST_F(DigitalDialogTest, WhatIsWrongIsShownWhole) {
  // The prefix rule and the power rule are broken together: 38 is typed under FST4W-300 and
  // becomes wrong with the change to WSPR-2.
  WriteStation();
  Form.show();
  Type(Form.CallEdit, "G4ABC/P");
  Type(Form.DbmEdit, "38");
  Form.ModeRadioGroup.Item(0).click();
  // A new label text only posts a layout request. Without this pass the geometry below would still
  // be that of the previous text.
  QCoreApplication::processEvents();  // the layout's pass, as the loop runs it
  const QLabel& said = Form.MessageLabel;
  EXPECT_EQ(said.text().count('\n'), 1) << "one line a problem";
  EXPECT_GE(said.height(), said.heightForWidth(said.width()));
  // The button's position is mapped into the form's coordinates, because its own are relative to
  // its parent, which need not be the form.
  EXPECT_LE(said.geometry().bottom(), Form.OkBitBtn.mapTo(&Form, QPoint(0, 0)).y());
  EXPECT_TRUE(Form.rect().contains(said.geometry()));
  Form.CancelBitBtn.click();
}

// OK refuses every wrong entry, each by name, and stores nothing; a right one
// goes into vorel.ini through the one writer, and the settings follow.
TEST_F(DigitalDialogTest, OkStoresOnlyEntriesThatCanBeUsed) {
  WriteStation();
  Form.show();
  // Two entries are wrong at once, and each has to give its own box, in the order of the fields.
  // The stored call must still be the old one afterwards.
  Type(Form.CallEdit, "G4ABC/P");
  Type(Form.DbmEdit, "99");
  Form.OkBitBtn.click();
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_TRUE(Shown()[0].starts_with("Error: Call : a callsign with \"/\"")) << Shown()[0];
  EXPECT_EQ(Shown()[1], "Error: Power : the power is 0 to 60 dBm");
  EXPECT_TRUE(Form.isVisible());
  EXPECT_EQ(SideSaves, 0);
  EXPECT_EQ(Side.Value("digital", "call"), "G4ABC");

  Box.Messages.clear();
  // The blanks around the call are dropped before storing: " K1ABC " is read back as "K1ABC".
  Type(Form.CallEdit, " K1ABC ");
  Type(Form.DbmEdit, "30");
  Form.ModeRadioGroup.Item(0).click();
  Type(Form.ShareEdit, "25");
  Form.OkBitBtn.click();
  EXPECT_TRUE(Box.Messages.empty()) << Shown().front();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(SideSaves, 1);
  const settings::DigitalConfig stored = settings::ReadDigitalConfig(Side);
  EXPECT_TRUE(stored.Problems.empty());
  EXPECT_TRUE(stored.Chosen) << "the choice is Setup > Mode's, kept";
  EXPECT_EQ(stored.Mode, digital::DigitalMode::Wspr2);
  EXPECT_EQ(stored.Call, "K1ABC");
  EXPECT_EQ(stored.Dbm, 30);
  EXPECT_EQ(stored.SharePercent, 25);
  ASSERT_TRUE(Settings.Digital.has_value()) << "the settings follow the file";
  EXPECT_EQ(Settings.Digital->Call, "K1ABC");

  // Unchanged: vorel.ini is not written again.
  Form.show();
  // OK on an unchanged form closes it without a save, so the counter stays at the 1 of the OK
  // before.
  Form.OkBitBtn.click();
  EXPECT_EQ(SideSaves, 1);
}

// A file without a mode, or with one misspelt, checks none: OK asks for one,
// and never writes another in its place.
TEST_F(DigitalDialogTest, AModeTheFileDoesNotNameIsChosenByTheUser) {
  for (const char* written : {"", "fst4w-60"}) {
    Side = {};
    SideSaves = 0;
    Box.Messages.clear();
    WriteStation();
    // Written after WriteStation, which would otherwise put "fst4w-300" back.
    Side.SetValue("digital", "mode", written);
    Form.show();
    EXPECT_EQ(Form.ModeRadioGroup.ItemIndex(), -1) << written;
    EXPECT_TRUE(Said().startsWith("Mode : choose one")) << written;
    Form.OkBitBtn.click();
    EXPECT_EQ(Shown(), Strings{"Error: Mode : choose one"}) << written;
    EXPECT_TRUE(Form.isVisible());
    // The refused OK must leave the file's own word, even the misspelt one.
    EXPECT_EQ(Side.Value("digital", "mode"), written);
    Form.ModeRadioGroup.Item(3).click();
    Form.OkBitBtn.click();
    EXPECT_FALSE(Form.isVisible()) << written;
    EXPECT_EQ(Side.Value("digital", "mode"), "fst4w-900");
  }
}

// As every settings dialog: Escape presses Cancel, Enter presses OK.
TEST_F(DigitalDialogTest, EscapeCancelsAndEnterPressesOk) {
  WriteStation();
  // One counter tells both buttons apart: Cancel adds 1, OK adds 10. Escape must give 1 and Enter
  // then 11; a key that pressed its button twice would give 2 or 21.
  int presses = 0;
  QObject::connect(&Form.CancelBitBtn, &QPushButton::clicked, [&] { ++presses; });
  QObject::connect(&Form.OkBitBtn, &QPushButton::clicked, [&] { presses += 10; });
  Form.show();
  // The keys go to the focused widget, so this checks that Escape and Enter typed in an edit box
  // still reach the dialog's buttons.
  Form.CallEdit.setFocus();
  testing::PressEscape(Form);
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.result(), QDialog::Rejected);
  Form.show();
  Form.CallEdit.setFocus();
  testing::PressEnter(Form);
  EXPECT_EQ(presses, 11);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.result(), QDialog::Accepted);
}

// [mode] digital= that is neither 1 nor 0 is not the dialog's to decide: it stays.
TEST_F(DigitalDialogTest, AChoiceTheFileGotWrongStays) {
  WriteStation();
  Side.SetValue("mode", "digital", "yes");
  Form.show();
  // Another entry is changed so that OK has something to save; the test then shows that this save
  // leaves the odd word in [mode] alone.
  Type(Form.CallEdit, "G4XYZ");
  Form.OkBitBtn.click();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Side.Value("digital", "call"), "G4XYZ");
  EXPECT_EQ(Side.Value("mode", "digital"), "yes");
}

}  // namespace
}  // namespace vorel
