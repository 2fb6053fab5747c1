/*
 * Tests the dialog that edits one text and the dialog that selects one of ten. The editing dialog
 * stores nothing itself: the caller puts the text into TextEdit before show() and takes it from
 * there after closing, so the tests look at the field and not at Settings. Its duration label
 * depends on the dot length, or on the identification speed while Run.EditingIdText is set. The
 * selecting dialog reads texts and durations at each showing and stores the chosen number on OK.
 */
#include <QMouseEvent>
#include <string>

#include "core/Latin1Text.h"
#include "ui/dialogs/DialogFixture.h"
#include "ui/dialogs/TSelTextForm.h"
#include "ui/dialogs/TTextForm.h"

namespace vorel::testing {
namespace {

using ui::TSelTextForm;
using ui::TTextForm;
using Strings = std::vector<std::string>;

class TextDialogTest : public DialogTest {
 protected:
  TTextForm Form{Context};

  // As the Text menu does: the stored text and the caption go in before showing.
  void Open(const QString& text) {
    Form.TextEdit.setText(text);
    Form.setWindowTitle("Change Text 1");
    Form.show();
  }
};

TEST_F(TextDialogTest, TypedLettersBecomeCapitalsAndTheDurationFollows) {
  Settings.DotLengthMs = 10000;  // QRSS ratio 3: T 6 dots, E 4, S 8
  Open("");
  EXPECT_EQ(Form.DurLabel.text(), "duration : 0'00\"");
  EXPECT_EQ(Form.focusWidget(), &Form.TextEdit);
  QTest::keyClicks(&Form.TextEdit, "test");
  EXPECT_EQ(Form.TextEdit.text(), "TEST");
  // 6 + 4 + 8 + 6 makes 24 dots, which at 10 s each are 240 s. The ids and lists below use the
  // same TEST.
  EXPECT_EQ(Form.DurLabel.text(), "duration : 4'00\"");
  // One unusable character rejects the whole insertion, so the é beside the euro sign is lost too;
  // on its own it is accepted below.
  Form.TextEdit.insert(QString::fromUtf8("€é"));  // as a paste does
  EXPECT_EQ(Form.TextEdit.text(), "TEST") << "no room for the euro sign in a stored text";
  Form.TextEdit.insert(QString::fromUtf8("é"));
  EXPECT_EQ(Form.TextEdit.text(), QString::fromUtf8("TESTÉ"));
}

// Typing and vorel-cli --set make capitals with core::UpperCaseLatin1: every
// Latin-1 character typed into the dialog comes out as that function makes it.
TEST_F(TextDialogTest, TypingMakesTheCapitalsTheCommandLineMakes) {
  Open("");
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code >= 0x7F && code < 0xA0) continue;  // control characters: not typed
    const char c = static_cast<char>(code);
    // Emptied each time so that the field holds just the character under test.
    Form.TextEdit.clear();
    Form.TextEdit.insert(QString(QChar(code)));  // through the validator, as typing
    ASSERT_EQ(Form.TextEdit.text().size(), 1) << code;
    // The cast is needed where char is signed: É is 0xC9 and would otherwise turn negative and
    // never match the Unicode value.
    EXPECT_EQ(Form.TextEdit.text().at(0).unicode(), static_cast<unsigned char>(core::UpperCaseLatin1(c))) << code;
  }
}

// TEST has 24 units, so 4800 ms at 6 words per minute and 2400 ms at 12. The label rounds to the
// nearest second and shows 5 and 2. The dot length of 10 s would give 4 minutes, so it plainly
// plays no part.
TEST_F(TextDialogTest, IdentificationTextsAreTimedAtTheIdSpeed) {
  Settings.DotLengthMs = 10000;
  Settings.StartId.Wpm = 6;  // unit 200 ms: TEST is 4800 ms
  Run.EditingIdText = true;
  Open("TEST");
  EXPECT_EQ(Form.DurLabel.text(), "duration : 0'05\"");
  Settings.StartId.Wpm = 12;
  // A changed setting does not refresh the label by itself; the key handler is called directly to
  // work it out again.
  Form.TextEditKeyUp();
  EXPECT_EQ(Form.DurLabel.text(), "duration : 0'02\"");
}

// The caret position counts from 0. In "ABCD,EFG,H" the first comma is at 4, and the second one is
// not reported.
TEST_F(TextDialogTest, OkRefusesTheFirstInvalidCharacterWithTheCaretBeforeIt) {
  struct Case {
    const char* Text;
    const char* Message;
    int Caret;
  };
  const Case cases[] = {
      {"ABCD,EFG,H", ", is an invalid CW character", 4},
      {"ABCD%EFG*H", "% is an invalid CW character", 4},
      {"*", "* is an invalid CW character", 0},
      {"VVV DE G3XYZ/P #", "# is an invalid CW character", 15},
  };
  for (const Case& c : cases) {
    Box.Messages.clear();
    Open(c.Text);
    // Selects everything first, to show that the refusal clears the selection and moves the caret.
    Form.TextEdit.selectAll();
    Form.OkBitBtn.click();
    EXPECT_EQ(Shown(), Strings{std::string("Error: ") + c.Message}) << c.Text;
    EXPECT_TRUE(Form.isVisible()) << c.Text;
    EXPECT_EQ(Form.TextEdit.cursorPosition(), c.Caret) << c.Text;
    EXPECT_FALSE(Form.TextEdit.hasSelectedText()) << c.Text;
    EXPECT_EQ(Form.focusWidget(), &Form.TextEdit) << c.Text;
    EXPECT_FALSE(Form.close()) << c.Text;
    EXPECT_EQ(Form.TextEdit.text(), c.Text) << "the caller stores nothing before the dialog closes";
    Form.CancelBitBtn.click();
  }
}

TEST_F(TextDialogTest, ValidTextsClose) {
  for (const char* text : {"", "CQ DE G3XYZ 0123456789 ?/.@$"}) {
    Open(text);
    Form.OkBitBtn.click();
    EXPECT_FALSE(Form.isVisible()) << text;
    EXPECT_TRUE(Box.Messages.empty()) << text;
    EXPECT_EQ(Form.TextEdit.text(), text);
  }
}

TEST_F(TextDialogTest, CancelPutsBackTheOpeningText) {
  Open("OLD");
  // The comma makes the OK below fail, so Escape meets a dialog that is still open. The refused
  // text must not replace the opening text that Cancel puts back.
  Type(Form.TextEdit, "new,");
  Form.OkBitBtn.click();
  PressEscape(Form);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.TextEdit.text(), "OLD");
  EXPECT_TRUE(Run.DialogCancelled);
}

// With no OK tried before, closing is allowed. The text keeps its invalid comma and its capitals,
// and the opening text is not put back.
TEST_F(TextDialogTest, CloseCommandKeepsTheEditedTextUnchecked) {
  Open("OLD");
  Type(Form.TextEdit, "new,");
  EXPECT_TRUE(Form.close());
  EXPECT_EQ(Form.TextEdit.text(), "NEW,");
  EXPECT_FALSE(Run.DialogCancelled);
}

class SelectTextDialogTest : public DialogTest {
 protected:
  TSelTextForm Form{Context};
  // Texts are numbered from 1 and Rows from 0, so i must be at least 1.
  const TSelTextForm::Row& RowOf(int i) const { return Form.Rows[static_cast<std::size_t>(i - 1)]; }
};

// A text of 39 characters is shown whole. One of 40 is cut to its first 36 characters plus " ...",
// which makes 40 again.
TEST_F(SelectTextDialogTest, RowsShowTextsShortenedAtFortyCharactersWithDurations) {
  const std::string text39(39, 'E');
  const std::string text40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789TAIL";
  Settings.Text(1) = text39;
  Settings.Text(2) = text40;
  Settings.Text(3) = "TEST";
  Settings.DotLengthMs = 10000;
  Form.show();
  EXPECT_EQ(RowOf(1).TextLabel.text().toStdString(), text39);
  EXPECT_EQ(RowOf(2).TextLabel.text(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ...");
  EXPECT_EQ(RowOf(3).DurLabel.text(), "(4'00\")");
  EXPECT_EQ(RowOf(10).DurLabel.text(), "(0'00\")");
  EXPECT_EQ(RowOf(6).TLabel.text(), "Text6  :");
  EXPECT_EQ(RowOf(10).TLabel.text(), "Text 10 :");
  EXPECT_EQ(RowOf(4).RadioButton.toolTip(), "Click here to select Text 4");
  EXPECT_EQ(Form.focusWidget(), &Form.OkBitBtn);

  Form.CancelBitBtn.click();
  // 24 dots of 5 s are 120 s, half the time shown before.
  Settings.DotLengthMs = 5000;
  Form.show();
  EXPECT_EQ(RowOf(3).DurLabel.text(), "(2'00\")") << "a new dot length shows at the next opening";
}

TEST_F(SelectTextDialogTest, ClicksCheckTheRowAndOkStoresIt) {
  Settings.SelectedText = 2;
  Form.show();
  EXPECT_TRUE(RowOf(2).RadioButton.isChecked());
  // The labels act as part of the row, so a click on either one checks its button. The cast is
  // needed because RowOf returns a const row and mouseClick wants a widget it can change.
  QTest::mouseClick(const_cast<QLabel*>(&RowOf(7).TextLabel), Qt::LeftButton);
  EXPECT_TRUE(RowOf(7).RadioButton.isChecked());
  EXPECT_FALSE(RowOf(2).RadioButton.isChecked());
  QTest::mouseClick(const_cast<QLabel*>(&RowOf(9).TLabel), Qt::LeftButton);
  EXPECT_TRUE(RowOf(9).RadioButton.isChecked());
  EXPECT_EQ(Settings.SelectedText, 2) << "nothing is stored before OK";
  Form.OkBitBtn.click();
  EXPECT_EQ(Settings.SelectedText, 9);
  EXPECT_FALSE(Form.isVisible());
}

TEST_F(SelectTextDialogTest, CancelRestoresTheSelection) {
  Settings.SelectedText = 3;
  Form.show();
  Form.LabelClick(5);
  PressEscape(Form);
  EXPECT_EQ(Settings.SelectedText, 3);
  EXPECT_TRUE(Run.DialogCancelled);
  EXPECT_FALSE(Form.isVisible());
}

TEST_F(SelectTextDialogTest, AnOddSelectionKeepsTheCheckedRow) {
  Settings.SelectedText = 4;
  Form.show();
  Form.CancelBitBtn.click();
  // No row has the number 0, so the button checked in the showing before stays checked.
  Settings.SelectedText = 0;
  Form.show();
  EXPECT_TRUE(RowOf(4).RadioButton.isChecked());
}

}  // namespace
}  // namespace vorel::testing
