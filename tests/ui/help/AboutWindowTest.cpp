// The About window: its description line by line, the version it was built
// as, and the OK button that has the focus, so Enter closes the window.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>

#include "ui/help/ModalDriver.h"
#include "ui/help/TAboutForm.h"

namespace vorel::ui {
namespace {

using testing::WhenModal;

QStringList Lines(const TAboutForm& about) {
  QStringList lines;
  for (QTextBlock block = about.AboutMemo.document()->begin(); block.isValid(); block = block.next())
    lines.append(block.text());
  return lines;
}

TEST(TAboutFormTest, DescriptionLineByLine) {
  TAboutForm about;
  const QStringList lines = Lines(about);
  ASSERT_GE(lines.size(), 24);
  EXPECT_EQ(lines[0], "Vorel is primarily intended to be used for extreme narrowband transmissions on 136kHz");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Features : ");
  // One line per feature, in this order, each naming what it is about.
  const char* const features[] = {
      "1 second and 1 hour", "QRSS and DFCW",    "serial or parallel port", "SSB transmitter",
      "10 text buffers of 70 characters",        "repeat",                  "immediately or at a given time",
      "multitasking",        "AR, SK, BK, CT written as @, $, % and *",   "test function for key and PTT/DFCW",
      "QSO mode",            "QSK",              "dash/dot ratio",          "alarm",
      "400 Hz or 800 Hz",    "6 to 15 WPM",      "1, 2, 5, 10, 30 or 60 minutes",
  };
  int line = 3;
  for (const char* feature : features) {
    EXPECT_TRUE(lines[line].startsWith("- ") && lines[line].contains(feature))
        << "line " << line << " '" << lines[line].toStdString() << "' for " << feature;
    ++line;
  }
  EXPECT_EQ(lines[line++], "");
  EXPECT_EQ(lines[line++], "Vorel is :");
  EXPECT_TRUE(lines[line].contains("on-line help")) << lines[line].toStdString();
  EXPECT_TRUE(lines.join(' ').contains("no manual is needed"));
  EXPECT_EQ(lines.back(), QStringLiteral("Version " VOREL_PROJECT_VERSION " (4 Apr 2002)"));
  EXPECT_TRUE(about.AboutMemo.isReadOnly());
}

TEST(TAboutFormTest, CaptionSizeAndOkFocused) {
  TAboutForm about;
  // Also when the text had the focus at the last showing.
  for (const bool textFocusedBefore : {false, true}) {
    bool okFocused = false;
    WhenModal([&](QWidget& modal) {
      EXPECT_EQ(&modal, &about);
      okFocused = about.focusWidget() == &about.OkBitBtn;
      if (!textFocusedBefore) about.AboutMemo.setFocus();
      QTest::keyClick(&about.OkBitBtn, Qt::Key_Return);
    });
    about.exec();
    EXPECT_TRUE(okFocused) << textFocusedBefore;
    EXPECT_FALSE(about.isVisible()) << "Enter presses OK";
  }
  EXPECT_EQ(about.windowTitle(), "About Vorel");
  EXPECT_EQ(about.size(), QSize(792, 695));
}

}  // namespace
}  // namespace vorel::ui
