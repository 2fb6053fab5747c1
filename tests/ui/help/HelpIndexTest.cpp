/*
 * Runs the help index and its page window in modal loops and checks captions, text and the way one
 * window leads to the other. exec() blocks until the window closes, so whatever has to happen
 * meanwhile is handed to WhenModal beforehand, and the callbacks also close the window so that
 * exec() can return. HelpTopic selects the page and is set before exec(). One page window can
 * serve topic after topic, so text left over from the page before is looked for too.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBlock>

#include "ui/help/ModalDriver.h"
#include "ui/help/TMore2Form.h"
#include "ui/help/TMoreAboutForm.h"

namespace vorel::ui {
namespace {

using testing::WhenModal;

// One entry per text block, empty ones included, so an index in the list is the line number on the
// page. A wrapped line would still be one entry.
QStringList MemoLines(const TMore2Form& page) {
  QStringList lines;
  for (QTextBlock block = page.HelpMemo.document()->begin(); block.isValid(); block = block.next())
    lines.append(block.text());
  return lines;
}

// What the page window showed for a topic: caption, lines, and where the
// text may go (inside the margins, above the button).
struct Shown {
  QString Caption;
  QStringList Lines;
  QRect Room;
};
// The geometry is read inside the callback, while the page is shown, and before the click that
// closes it and lets exec() return.
Shown ShowPage(TMore2Form& page, std::uint8_t topic) {
  Shown shown;
  page.HelpTopic = topic;
  WhenModal([&](QWidget&) {
    const int margin = int(page.HelpMemo.document()->documentMargin());
    QRect room = page.HelpMemo.viewport()->rect().adjusted(margin, margin, -margin, -margin);
    // The button's top edge is turned from page into viewport coordinates, as the room is measured
    // in those. This relies on the button being a direct child of the page, because geometry() is
    // relative to the parent.
    room.setBottom(page.HelpMemo.viewport()->mapFrom(&page, page.ContinueBitBtn.geometry().topLeft()).y());
    shown = {page.windowTitle(), MemoLines(page), room};
    page.ContinueBitBtn.click();
  });
  page.exec();
  return shown;
}

class HelpPageTest : public ::testing::Test {
 protected:
  TMore2Form More2Form;
};

TEST_F(HelpPageTest, PageAfterALongerPageKeepsNoLineOfIt) {
  const Shown cwId = ShowPage(More2Form, 110);
  ASSERT_EQ(cwId.Caption, "More about : Setup - CW ID");
  ASSERT_FALSE(cwId.Lines.value(10).isEmpty());  // 110 fills line 10, 19 leaves 4 and 8 empty

  const Shown dfcw = ShowPage(More2Form, 19);
  EXPECT_EQ(dfcw.Caption, "More about : Setup - DFCW");
  ASSERT_EQ(dfcw.Lines.size(), 13);
  EXPECT_EQ(dfcw.Lines[1], "FSK :");
  EXPECT_EQ(dfcw.Lines[5], "Key gap :");
  EXPECT_EQ(dfcw.Lines[9], "Omit redundant key gaps :");
  for (int line : {0, 4, 8, 12}) EXPECT_EQ(dfcw.Lines[line], "") << "line " << line;
  for (const QString& old : cwId.Lines)
    if (!old.isEmpty()) {
      EXPECT_FALSE(dfcw.Lines.contains(old)) << old.toStdString();
    }
}

TEST_F(HelpPageTest, UnknownTopicKeepsTheLastCaptionAndShowsNoText) {
  // Leaves a known caption behind, which the unknown topics below must not replace. They are 0,
  // numbers next to known ones such as 20 and 44, and 255, the largest value the topic type holds.
  ShowPage(More2Form, 43);
  for (int unknown : {0, 20, 37, 44, 115, 255}) {
    const Shown shown = ShowPage(More2Form, static_cast<std::uint8_t>(unknown));
    EXPECT_EQ(shown.Caption, "More about : Help - Interface") << int(unknown);
    EXPECT_EQ(shown.Lines, QStringList(13, QString())) << int(unknown);
  }
}

// Lines the program has always shown word for word, at their places.
struct QuotedLine {
  std::uint8_t Topic;
  int Line;
  const char* Text;
};
constexpr QuotedLine Quoted[] = {
    {11, 1, "Select a port :"},
    {12, 1, "Select transmitting speed :"},
    {14, 1, "Enter the number of times the text has to be repeated :"},
    {18, 1, "Enable or disable the sidetone (QRSS) or FSK tones (DFCW) :"},
    {21, 1, "Edit a text :"},
    {32, 1, "Start transmitting at a later moment :"},
    {34, 1, "QSO mode :"},
    {41, 1, "Show the copyright notice."},
    {42, 1, "Show some additional information about Vorel."},
    {43, 1, "Show the schematic diagram of a simple interface that can be used"},
    {43, 2, "to drive the key and PTT/FDK of the transmitter."},
};

TEST_F(HelpPageTest, QuotedLinesStandAtTheirPlaces) {
  for (const QuotedLine& quoted : Quoted) {
    const Shown shown = ShowPage(More2Form, quoted.Topic);
    // value() gives an empty string for a line past the end, so a page that is too short fails the
    // comparison instead of tripping an assertion in Qt.
    EXPECT_EQ(shown.Lines.value(quoted.Line), quoted.Text) << int(quoted.Topic);
  }
}

TEST_F(HelpPageTest, EveryPageShowsWholeAboveTheButton) {
  const QFontMetrics metrics = More2Form.HelpMemo.fontMetrics();
  for (int topic : {11, 12, 13, 14, 15, 16, 17, 18, 19, 110, 111, 112, 113, 21, 31, 32, 33, 34, 35, 41, 42, 43}) {
    const Shown shown = ShowPage(More2Form, static_cast<std::uint8_t>(topic));
    ASSERT_EQ(shown.Lines.size(), 13) << int(topic);
    EXPECT_EQ(shown.Lines[0], "");
    EXPECT_EQ(shown.Lines[12], "");
    EXPECT_FALSE(shown.Lines[1].isEmpty()) << int(topic);
    // A line wider than the room could wrap, and then the row count below would no longer hold.
    for (const QString& line : shown.Lines)
      EXPECT_LE(metrics.horizontalAdvance(line), shown.Room.width()) << line.toStdString();
    EXPECT_LE(12 * metrics.lineSpacing(), shown.Room.height()) << "line 11 under the button";
  }
}

// Index entries: the hint, the topic and the page caption each one leads to.
struct Entry {
  const char* Name;
  const char* Hint;
  std::uint8_t Topic;
  const char* Caption;
  // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const Entry& entry, std::ostream* os) { *os << entry.Name; }
};

class HelpIndexTest : public ::testing::Test {
 protected:
  // Must stay before MoreAboutForm, which is constructed with it: members are built in the order
  // of declaration and destroyed in reverse.
  TMore2Form More2Form;
  TMoreAboutForm MoreAboutForm{More2Form};
};

class HelpIndexEntryTest : public HelpIndexTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(HelpIndexEntryTest, ClickShowsItsPageAndThenTheIndexAgain) {
  const Entry& entry = GetParam();
  ClickLabel* label = MoreAboutForm.findChild<ClickLabel*>(entry.Name);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->toolTip(), entry.Hint);
  QString caption;
  // Set inside the callbacks and checked after exec(), so a callback that never runs leaves them
  // false and fails the test.
  bool indexHidden = false;
  bool indexBack = false;
  // The callbacks follow the windows: index, page, index again. The one for the page is queued
  // before the click, since the page's modal loop may start within it, and the last one after the
  // click, to meet the index and not the page.
  WhenModal([&](QWidget&) {
    WhenModal([&](QWidget& page) {
      EXPECT_EQ(&page, &More2Form);
      indexHidden = !MoreAboutForm.isVisible();
      caption = More2Form.windowTitle();
      More2Form.ContinueBitBtn.click();
    });
    QTest::mouseClick(label, Qt::LeftButton);
    WhenModal([&](QWidget& again) {
      indexBack = &again == &MoreAboutForm;
      MoreAboutForm.CancelBitBtn.click();
    });
  });
  MoreAboutForm.exec();
  EXPECT_TRUE(indexHidden);
  EXPECT_EQ(caption, entry.Caption);
  EXPECT_EQ(More2Form.HelpTopic, entry.Topic);
  EXPECT_TRUE(indexBack);
  EXPECT_FALSE(MoreAboutForm.isVisible());
}

// Each name serves twice: it finds the label by its object name and, through the lambda at the
// end, names the test case, so it has to be unique and fit for a test name. Hints are compared
// exactly, including whether one or two spaces follow the first word.
INSTANTIATE_TEST_SUITE_P(
    Entries, HelpIndexEntryTest,
    ::testing::Values(Entry{"ComLabel", "Click  for more", 11, "More about : Setup - Port"},
                      Entry{"SpeedLabel", "Click  for more", 12, "More about : Setup - Speed"},
                      Entry{"TextLabel", "Click  for more", 13, "More about : Setup - Text"},
                      Entry{"RepeatLabel", "Click  for more", 14, "More about : Setup - Repeat"},
                      Entry{"QskLabel", "Click  for more", 15, "More about : Setup - QSK"},
                      Entry{"RatioLabel", "Click  for more", 16, "More about : Setup - Mode"},
                      Entry{"AlarmLabel", "Click  for more", 17, "More about : Setup - Alarm"},
                      Entry{"ToneLabel", "Click  for more", 18, "More about : Setup - Sound"},
                      Entry{"DfcwLabel", "Click for more", 19, "More about : Setup - DFCW"},
                      Entry{"CwIdLabel", "Click for more", 110, "More about : Setup - CW ID"},
                      Entry{"SyncLabel", "Click for more", 111, "More about : Setup - Sync."},
                      Entry{"AudioLabel", "Click  for more", 112, "More about : Setup - Audio"},
                      Entry{"DigitalLabel", "Click  for more", 113, "More about : Setup - Digital"},
                      Entry{"TimetableLabel", "Click  for more", 114, "More about : Setup - Timetable"},
                      Entry{"Text10Label", "Click  for more", 21,
                            "More about : Text - Text1 .. Text10 + Start ID & Stop ID"},
                      Entry{"NowLabel", "Click  for more", 31, "More about : Start - Now"},
                      Entry{"LaterLabel", "Click  for more", 32, "More about : Start - Later"},
                      Entry{"TestLabel", "Click  for more", 33, "More about : Start - Test"},
                      Entry{"QsoLabel", "Click  for more", 34, "More about : Start - QSO"},
                      Entry{"PreviewLabel", "Click  for more", 35, "More about : Start - Preview"},
                      Entry{"StartTimetableLabel", "Click  for more", 36, "More about : Start - Timetable"},
                      Entry{"CopyrightLabel", "Click  for more", 41, "More about : Help - Copyright"},
                      Entry{"AboutLabel", "Click  for more", 42, "More about : Help - About"},
                      Entry{"InterfaceLabel", "Click  for more", 43, "More about : Help - Interface"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HelpIndexTest, MoreAboutAndExitDoNothingWhenClicked) {
  QLabel* moreAbout = MoreAboutForm.findChild<ClickLabel*>("MoreAboutLabel");
  QLabel& exitHeading = MoreAboutForm.HeadingLabels.back();
  ASSERT_NE(moreAbout, nullptr);
  EXPECT_EQ(moreAbout->text(), "- More about");
  EXPECT_EQ(moreAbout->toolTip(), "");
  EXPECT_EQ(exitHeading.text(), "Exit");
  EXPECT_EQ(exitHeading.toolTip(), "Click  for help");
  // Shown without its own loop, so a page opened by mistake is closed by
  // the guard below and the test goes on.
  MoreAboutForm.show();
  bool pageOpened = false;
  for (QLabel* label : {moreAbout, &exitHeading}) {
    // Runs in whichever event loop comes first: the page's own, if the click opened one, or
    // processEvents() below. The latter lets the timer fire before the next label is clicked and
    // while the captured flag still exists.
    QTimer::singleShot(0, [&] {
      if (More2Form.isVisible()) {
        pageOpened = true;
        More2Form.close();
      }
    });
    QTest::mouseClick(label, Qt::LeftButton);
    QApplication::processEvents();
  }
  EXPECT_FALSE(pageOpened);
  EXPECT_TRUE(MoreAboutForm.isVisible());
  EXPECT_EQ(More2Form.HelpTopic, 0);
}

TEST_F(HelpIndexTest, CancelAndTheCloseCommandLeaveTheIndex) {
  // The unary plus turns each lambda into a plain function pointer; without it the three would
  // have different types and the type of the braced list could not be deduced.
  for (auto leave : {+[](TMoreAboutForm& f) { f.CancelBitBtn.click(); },
                     +[](TMoreAboutForm& f) { QTest::keyClick(&f, Qt::Key_Escape); },
                     +[](TMoreAboutForm& f) { f.close(); }}) {
    WhenModal([&](QWidget&) { leave(MoreAboutForm); });
    MoreAboutForm.exec();
    EXPECT_FALSE(MoreAboutForm.isVisible());
    EXPECT_FALSE(More2Form.isVisible());
  }
}

}  // namespace
}  // namespace vorel::ui
