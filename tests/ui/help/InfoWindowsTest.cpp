#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QTextBlock>

#include "ui/help/ModalDriver.h"
#include "ui/help/Pictures.h"
#include "ui/help/SvgPicture.h"
#include "ui/help/TCopyrightForm.h"
#include "ui/help/TExitForm.h"
#include "ui/help/TInterfaceForm.h"

namespace vorel::ui {
namespace {

using testing::WhenModal;

// How the user leaves the exit window, and whether the program then keeps running.
struct Leave {
  const char* Name;
  std::function<void(TExitForm&)> Act;
  bool Cancelled;
  friend void PrintTo(const Leave& leave, std::ostream* os) { *os << leave.Name; }
};

class TExitFormTest : public ::testing::TestWithParam<Leave> {
 protected:
  // Stands before the form because the form is constructed from it.
  settings::RunState Run;
  TExitForm ExitForm{Run};
};

TEST_P(TExitFormTest, AnswerReachesDialogCancelled) {
  // Starts as the opposite of the expected answer, so the window has to write the flag itself: for
  // Ok it begins as true and must end as false.
  Run.DialogCancelled = !GetParam().Cancelled;
  WhenModal([&](QWidget& modal) {
    EXPECT_EQ(&modal, &ExitForm);
    EXPECT_EQ(ExitForm.focusWidget(), &ExitForm.CancelBitBtn);
    GetParam().Act(ExitForm);
  });
  ExitForm.exec();
  EXPECT_FALSE(ExitForm.isVisible());
  EXPECT_EQ(Run.DialogCancelled, GetParam().Cancelled);
}

// Closing the window by command counts as agreeing to leave, unlike Escape, which cancels.
// EnterAtOnce sends its key to the native window and not to a button, so the focus decides what
// Enter does, and that is Cancel.
INSTANTIATE_TEST_SUITE_P(
    Ways, TExitFormTest,
    ::testing::Values(Leave{"EnterAtOnce",
                            [](TExitForm& f) { QTest::keyClick(f.windowHandle(), Qt::Key_Return); }, true},
                      Leave{"Escape", [](TExitForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, true},
                      Leave{"Cancel", [](TExitForm& f) { f.CancelBitBtn.click(); }, true},
                      Leave{"Ok", [](TExitForm& f) { f.OkBitBtn.click(); }, false},
                      Leave{"CloseCommand", [](TExitForm& f) { f.close(); }, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TCopyrightFormTest, ShowsTheVersionLineWithOkFocused) {
  TCopyrightForm copyrightForm;
  QString version;
  WhenModal([&](QWidget&) {
    version = copyrightForm.VersionLabel.text();
    EXPECT_EQ(copyrightForm.focusWidget(), &copyrightForm.OKButton);
    // Sent to the window, so it reaches OK just because that button has the focus; on another
    // widget the key might leave exec() running.
    QTest::keyClick(copyrightForm.windowHandle(), Qt::Key_Return);
  });
  copyrightForm.exec();
  EXPECT_EQ(version, "V3.17  (4 Apr 2002)");
  EXPECT_TRUE(copyrightForm.ProgramIcon.IsValid());
  EXPECT_EQ(copyrightForm.ProgramIcon.size(), QSize(103, 95));
}

// The box round the blue letters of a picture, in pixels.
QRect BlueBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // White fails on red and green, and pale pixels at the edges of letters fail too. The first
      // hit replaces the null rectangle, as a union with one yields the other operand; without a
      // hit the box stays empty.
      if (c.blue() > 150 && c.red() < 90 && c.green() < 110) box |= QRect(x, y, 1, 1);
    }
  return box;
}

// The height must not be 0, so callers need a box that contains something. The cast avoids
// whole-number division: 120 by 80 gives 1.5, not 1.
double Ratio(QRect box) { return box.width() / double(box.height()); }

// The Copyright window's logo in a box of other proportions than its own:
// its letters keep the shape they have at the drawing's own size.
TEST(TCopyrightFormTest, LogoKeepsItsProportions) {
  TCopyrightForm copyrightForm;
  copyrightForm.show();
  QCoreApplication::processEvents();
  const QImage shown = copyrightForm.ProgramIcon.grab().toImage();
  // render() without bounds stretches the drawing over the whole image, so this size has to have
  // the drawing's own proportions.
  QImage own(420, 360, QImage::Format_RGB32);
  own.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read.
    QPainter painter(&own);
    QSvgRenderer(LogoResource()).render(&painter);
  }
  const QRect ownBox = BlueBox(own);
  const QRect shownBox = BlueBox(shown);
  ASSERT_FALSE(shownBox.isEmpty());
  // The letters are small in a box 103 pixels wide, where rounding to whole pixels shifts the
  // ratio a little, hence the 3 percent.
  EXPECT_NEAR(Ratio(shownBox), Ratio(ownBox), Ratio(ownBox) * 0.03);
  // The width sets the scale: 103 * 360 / 420 is about 88.3, which leaves some 6.7 of the 95
  // pixels of height uncovered.
  const QRectF drawn = copyrightForm.ProgramIcon.DrawingRect();
  EXPECT_NEAR(drawn.width() / drawn.height(), 420.0 / 360.0, 1e-6);
  EXPECT_DOUBLE_EQ(drawn.width(), 103.0) << "as large as the box allows";
  EXPECT_EQ(shown.pixelColor(51, 1), QColor(Qt::white)) << "the margin shows the panel's white";
}

TEST(TInterfaceFormTest, ShowsTheWiringLineByLineCentred) {
  constexpr const char* Wiring[] = {
      "This interface is needed twice (one for keying and one",
      "for PTT/DFCW). Either a serial or parallel port can be used.",
      "Select the appropriate port via Setup -> Port",
      "Serial port :  RTS = key, DTR = PTT/DFCW (can be swapped)",
      "Parallel port : DB0 = key, DB1 = PTT/DFCW",
      "",
      "Serial port connections :",
      "D9   -> RTS = 7, DTR = 4, GND = 5",
      "D25 -> RTS = 4, DTR = 20, GND = 7",
      "",
      "Parallel port connections :",
      "DB0 = 2, DB1 = 3, GND = 18 to 25",
      "",
      "Components:",
      "R = 22k    C = 100p    D = 1N914 or eq.    T = BC547c or eq.",
      "(D is not required for parallel port interface)",
  };
  TInterfaceForm interfaceForm;
  const QTextDocument& text = *interfaceForm.Memo1.document();
  // Stops the test on a different count, since the loop uses the block number as an index into
  // Wiring. The empty strings are lines of their own and count as well.
  ASSERT_EQ(text.blockCount(), int(std::size(Wiring)));
  for (int line = 0; line < text.blockCount(); ++line) {
    const QTextBlock block = text.findBlockByNumber(line);
    EXPECT_EQ(block.text(), Wiring[line]) << "line " << line;
    // The mask removes the vertical flags, so just the horizontal alignment is compared.
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  }
  EXPECT_TRUE(interfaceForm.Memo1.isReadOnly());
  EXPECT_TRUE(interfaceForm.Image1.IsValid());
  EXPECT_EQ(interfaceForm.Image1.size(), QSize(520, 193));
}

// The logo drawn at the main window's size: blue letters filling much of
// a white picture, from corner to corner.
TEST(PicturesTest, LogoFillsItsWidgetWithBlueOnWhite) {
  SvgPicture logo(LogoResource());
  ASSERT_TRUE(logo.IsValid());
  logo.resize(380, 326);
  const QImage image = logo.grab().toImage();
  // The corner coordinates below hold only if one image pixel stands for one widget pixel, which a
  // scaled display would change.
  ASSERT_EQ(image.size(), QSize(380, 326));
  for (QPoint corner : {QPoint(1, 1), QPoint(378, 1), QPoint(1, 324), QPoint(378, 324)})
    EXPECT_EQ(image.pixelColor(corner), QColor(Qt::white));
  int blue = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.blue() > 150 && c.red() < 90 && c.green() < 110) ++blue;
    }
  // For 380 by 326 this asks for more than 12388 blue pixels out of 123880.
  EXPECT_GT(blue, image.width() * image.height() / 10);
}

TEST(PicturesTest, IconHasEverySizeADesktopAsksFor) {
  const QIcon icon = VorelIcon();
  ASSERT_FALSE(icon.isNull());
  // availableSizes() lists the sizes the icon really contains, so one that would merely be scaled
  // from another does not count.
  for (int size : {16, 32, 48, 256}) EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
  EXPECT_TRUE(SvgPicture(SchematicResource()).IsValid());
}

}  // namespace
}  // namespace vorel::ui
