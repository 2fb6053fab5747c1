// Every help page as the page window shows it: its text on the lines the
// page names, nothing on the others, and the lines it quotes word for word.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "ui/help/ModalDriver.h"
#include "ui/help/TMore2Form.h"

namespace vorel::ui {
namespace {

using testing::WhenModal;

// Line counts from 0, like the index into the list that Lines() returns, so {1, "Select a port :"}
// is the second line of the memo.
struct Quote {
  int Line;
  const char* Text;
};

// One help page and what must stand on it. The line numbers run from 0 to 12, and a line in
// neither Named nor LinuxNotes must be blank. A quoted line has to be in Named as well, or the
// blank-line test would reject its text.
struct PageCase {
  const char* Name;
  std::uint8_t Topic;
  std::set<int> Named;        // the lines that carry the page's text
  std::set<int> LinuxNotes;   // lines of their own on the Linux devices
  std::vector<Quote> Quoted;  // lines shown word for word
  // GoogleTest finds this by argument lookup and prints the page's name for a failing case instead
  // of a dump of the struct.
  friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.Name; }
};

const PageCase PageCases[] = {
    {"Port", 11, {1, 3, 4, 5, 6, 7, 8, 9}, {10, 11}, {{1, "Select a port :"}}},
    {"Speed", 12, {1, 3}, {}, {{1, "Select transmitting speed :"}}},
    {"Text", 13, {1, 3, 4, 5}, {}, {{1, "Select text to transmit :"}}},
    {"Repeat", 14, {1, 3, 4, 5, 6}, {}, {{1, "Enter the number of times the text has to be repeated :"}}},
    {"Qsk", 15, {1, 3, 4, 5, 6, 7, 8, 9}, {}, {{1, "Enter the QSK parameters :"}}},
    {"Mode", 16, {1, 3, 4, 5, 6, 7, 9, 10, 11}, {}, {{1, "Select the mode :"}}},
    {"Alarm", 17, {1, 3, 4, 5, 6, 7, 8}, {}, {{1, "Select the alarm time :"}}},
    {"Sound", 18, {1, 3, 4, 5, 6, 7, 8, 9}, {10, 11},
     {{1, "Enable or disable the sidetone (QRSS) or FSK tones (DFCW) :"}}},
    {"Dfcw", 19, {1, 2, 3, 5, 6, 7, 9, 10, 11}, {},
     {{1, "FSK :"}, {5, "Key gap :"}, {9, "Omit redundant key gaps :"}}},
    {"CwId", 110, {1, 2, 4, 5, 6, 8, 9, 10}, {}, {}},
    {"Sync", 111, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}, {}, {}},
    {"Audio", 112, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, {{1, "The beacon signal from the sound card :"}}},
    {"Digital", 113, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {},
     {{1, "The digital beacon, which Setup - Mode chooses instead of the text :"}}},
    {"Timetable", 114, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {},
     {{1, "A timetable sends several modes, each in its slot of a cycle :"}}},
    {"Texts", 21, {1, 3, 4, 5, 6, 7}, {}, {{1, "Edit a text :"}}},
    {"Now", 31, {1, 3, 4, 5}, {}, {{1, "Start transmitting immediately :"}}},
    {"Later", 32, {1, 3, 4, 5, 6}, {}, {{1, "Start transmitting at a later moment :"}}},
    {"Test", 33, {1, 3, 4, 5, 6, 7, 8}, {}, {{1, "Transmitter test :"}}},
    {"Qso", 34, {1, 3, 4, 5, 6, 7}, {}, {{1, "QSO mode :"}}},
    {"StartTimetable", 36, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, {{1, "Send the timetable of Setup - Timetable :"}}},
    {"Preview", 35, {1, 3, 4, 5, 6, 7, 8, 10, 11}, {}, {{1, "See a transmission as a grabber will show it :"}}},
    {"Copyright", 41, {1}, {}, {{1, "Show the copyright notice."}}},
    {"About", 42, {1}, {}, {{1, "Show some additional information about Vorel."}}},
    {"Interface", 43, {1, 2}, {},
     {{1, "Show the schematic diagram of a simple interface that can be used"},
      {2, "to drive the key and PTT/FDK of the transmitter."}}},
};

class HelpPagesTest : public ::testing::TestWithParam<PageCase> {
 protected:
  // One form serves all the calls of Lines() within a test, so a page is shown over whatever the
  // page before it left in the memo.
  TMore2Form More2Form;

  // The 13 lines the page window shows for a topic.
  QStringList Lines(std::uint8_t topic) {
    QStringList lines;
    More2Form.HelpTopic = topic;
    // Queued before exec(), which blocks until the window closes. The references captured here
    // stay valid because exec() returns before this function does.
    WhenModal([&](QWidget&) {
      for (QTextBlock block = More2Form.HelpMemo.document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
      More2Form.ContinueBitBtn.click();
    });
    // Runs the queued function inside its own event loop; the click on Continue is what ends that
    // loop.
    More2Form.exec();
    return lines;
  }
};

TEST_P(HelpPagesTest, TextOnlyOnTheNamedLines) {
  const PageCase& c = GetParam();
  // After the longest pages, so that a line left over from them shows.
  Lines(111);
  Lines(19);
  const QStringList lines = Lines(c.Topic);
  // Fatal, because the loop below indexes 13 lines whatever the size of the list.
  ASSERT_EQ(lines.size(), 13);
  for (int line = 0; line < 13; ++line) {
    const bool named = c.Named.contains(line) || c.LinuxNotes.contains(line);
    // Fails both ways: for text on a line that should be blank and for a named line without text.
    // A line of spaces counts as blank.
    EXPECT_EQ(lines[line].trimmed().isEmpty(), !named) << "line " << line << ": " << lines[line].toStdString();
  }
}

TEST_P(HelpPagesTest, QuotedLinesWordForWord) {
  const PageCase& c = GetParam();
  const QStringList lines = Lines(c.Topic);
  ASSERT_EQ(lines.size(), 13);
  // CwId and Sync quote nothing, so for them the line count is the whole test. The comparison
  // includes spaces, such as the one before a colon.
  for (const Quote& quote : c.Quoted) EXPECT_EQ(lines[quote.Line], quote.Text) << "line " << quote.Line;
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpPagesTest, ::testing::ValuesIn(PageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The Linux notes name the side file and the group the device needs.
TEST(HelpPagesLinuxNotes, PortAndSoundSayWhereTheDeviceIsSetAndWhichGroupItNeeds) {
  struct Note {
    std::uint8_t Topic;
    const char* Group;
  };
  for (const Note note : {Note{11, "dialout"}, Note{18, "input"}}) {
    // A new form for each note, so the text of topic 11 cannot satisfy the check for topic 18.
    TMore2Form page;
    page.HelpTopic = note.Topic;
    QString notes;
    WhenModal([&](QWidget&) {
      const QTextDocument& text = *page.HelpMemo.document();
      // The two lines are joined because the file name and the group may stand on either of them.
      notes = text.findBlockByNumber(10).text() + " " + text.findBlockByNumber(11).text();
      page.ContinueBitBtn.click();
    });
    page.exec();
    EXPECT_TRUE(notes.contains("vorel.ini")) << notes.toStdString();
    EXPECT_TRUE(notes.contains(note.Group)) << notes.toStdString();
  }
}

}  // namespace
}  // namespace vorel::ui
