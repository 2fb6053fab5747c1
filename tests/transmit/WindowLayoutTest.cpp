// The transmission window lays its rows out from the font's metrics: at the
// default font every control is whole and inside the window, and no two
// overlap (the three progress labels lie over each other by design), for the
// longest repeat label, a text of 70 wide letters, the QSO window's status
// line and the lines under the bottom row.
#include <QFontMetrics>
#include <QPushButton>
#include <string>
#include <vector>

#include "transmit/KeyFormFixture.h"
#include "transmit/TimetableWindowFixture.h"

namespace vorel::testing {
namespace {

struct Placed {
  std::string Name;
  QRect Box;  // in the window's coordinates
  const QWidget* Widget;
};

bool IsProgressLabel(const std::string& name) {
  return name == "GrayLabel" || name == "BlueLabel" || name == "BlackLabel";
}

// What is drawn: visible controls, the live view's parts instead of it, a
// label only when it has a text.
std::vector<Placed> DrawnControls(const QWidget& form) {
  std::vector<Placed> drawn;
  const auto add = [&](const QWidget* widget, QRect box) {
    if (const auto* label = qobject_cast<const QLabel*>(widget); label != nullptr && label->text().isEmpty())
      return;
    drawn.push_back({widget->objectName().toStdString(), box, widget});
  };
  for (const QWidget* child : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!child->isVisibleTo(&form) || child->objectName().isEmpty()) continue;
    if (child->objectName() == "LiveView") {
      for (const QWidget* part : child->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (part->isVisibleTo(&form)) add(part, QRect(child->mapTo(&form, part->pos()), part->size()));
      }
      continue;
    }
    add(child, child->geometry());
  }
  return drawn;
}

// Every drawn control whole, inside the window, apart from the others.
void ExpectWholeAndApart(const QWidget& form, const std::string& when) {
  SCOPED_TRACE(when);
  const std::vector<Placed> drawn = DrawnControls(form);
  ASSERT_FALSE(drawn.empty());
  for (const Placed& p : drawn) {
    EXPECT_TRUE(form.rect().contains(p.Box)) << p.Name << " lies outside the window";
    if (const auto* label = qobject_cast<const QLabel*>(p.Widget)) {
      const QFontMetrics metrics(label->font());
      const QRect margins = label->contentsRect();
      if (label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(p.Box.width()), p.Box.height()) << p.Name << " is cut";
      } else {
        const QStringList rows = label->text().split('\n');
        for (const QString& row : rows)
          EXPECT_LE(metrics.horizontalAdvance(row), margins.width()) << p.Name << " is cut: " << row.toStdString();
        EXPECT_LE(metrics.height() + (rows.size() - 1) * metrics.lineSpacing(), margins.height())
            << p.Name << " is cut in height";
      }
    } else if (const auto* button = qobject_cast<const QPushButton*>(p.Widget)) {
      EXPECT_LE(button->sizeHint().width(), p.Box.width()) << p.Name << " is cut";
    }
  }
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
      if (IsProgressLabel(drawn[i].Name) && IsProgressLabel(drawn[j].Name)) continue;
      EXPECT_FALSE(drawn[i].Box.intersects(drawn[j].Box))
          << drawn[i].Name << " and " << drawn[j].Name << " overlap";
    }
  }
}

// The order of the bottom row stays the design's.
void ExpectLeftToRight(const std::vector<const QWidget*>& row) {
  for (std::size_t i = 1; i < row.size(); ++i) {
    EXPECT_LT(row[i - 1]->geometry().right(), row[i]->x())
        << row[i - 1]->objectName().toStdString() << " before " << row[i]->objectName().toStdString();
  }
}

class WindowLayout : public KeyFormTest {
 protected:
  void SetUp() override {
    KeyFormTest::SetUp();
    Run.PortOpen = true;
  }
  // The widest letter the texts may hold, in the window's font.
  char WidestLetter() const {
    const QFontMetrics metrics(Form.font());
    char widest = 'W';
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?/.@$%*")) {
      if (metrics.horizontalAdvance(QChar(c)) > metrics.horizontalAdvance(QChar(widest))) widest = c;
    }
    return widest;
  }
};

struct RepeatLabelCase {
  const char* Name;
  std::uint8_t Count;
  std::uint8_t Interval;
  std::uint8_t Sync;
  const char* Injected;  // a later repeat label, nullptr: the set-up's
};

class RepeatLabelRow : public WindowLayout, public ::testing::WithParamInterface<RepeatLabelCase> {};

TEST_P(RepeatLabelRow, IsWholeBesideCancelAndTheStatusLine) {
  const RepeatLabelCase& c = GetParam();
  Settings.RepeatCount = c.Count;
  Settings.RepeatInterval = c.Interval;
  Settings.SyncPeriod = c.Sync;
  Open(0);
  if (c.Injected != nullptr) Form.TextChanged(engine::EngineText::Repeat, c.Injected);
  ASSERT_TRUE(
      TickUntil([this] { return Form.TimeLabel.isVisible() && !Form.TimeLabel.text().isEmpty(); }, 50));
  ExpectWholeAndApart(Form, Form.RepeatLabel.text().toStdString());
  ExpectLeftToRight({&Form.RepeatLabel, &Form.CancelBitBtn, &Form.TimeLabel});
}

const RepeatLabelCase RepeatLabelCases[] = {
    {"TenTimes", 10, 10, 0, nullptr},
    {"Longest", 255, 255, 6, nullptr},
    {"EndlessLate", 0, 255, 6, "Repeat text : endless (99999 done) at 300 min. interval"},
};
INSTANTIATE_TEST_SUITE_P(Labels, RepeatLabelRow, ::testing::ValuesIn(RepeatLabelCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WindowLayout, SeventyWideLettersAreWholeWhileSent) {
  const std::string text(70, WidestLetter());
  Settings.Texts[0] = text;
  Settings.DotLengthMs = 1000;
  Open(0);
  ExpectWholeAndApart(Form, "set up");
  EXPECT_EQ(Form.GrayLabel.text().toStdString(), text + " ");
  ASSERT_TRUE(TickUntil([this] { return Form.BlueLabel.text().size() == 70; }, 200'000));
  ExpectWholeAndApart(Form, "at the last letter");
  EXPECT_GE(Form.width(), 952) << "never narrower than designed";
}

// The digital beacon's 162 channel symbols, as the engine names them in the
// progress texts: rows of equal length, where the sent and the current part
// break too, the rows under them pushed down, and the window no wider than
// for a Morse text.
TEST_F(WindowLayout, ADigitalTransmissionsSymbolsAreWholeInRows) {
  Open(0);
  const int morseWidth = Form.width();
  const std::string symbols = ShowSymbols(99);
  ExpectWholeAndApart(Form, "162 symbols");
  const QStringList rows = Form.GrayLabel.text().split('\n');
  ASSERT_EQ(rows.size(), 3);
  for (const QString& row : rows) EXPECT_EQ(row.size(), 54);
  EXPECT_EQ(rows.join(QString()).toStdString(), symbols);
  EXPECT_EQ(Form.BlackLabel.text(), rows[0] + '\n' + rows[1].left(45)) << "sent: breaks where the whole text does";
  EXPECT_EQ(Form.BlueLabel.text(), rows[0] + '\n' + rows[1].left(46));
  EXPECT_EQ(Form.width(), morseWidth);
  EXPECT_GT(Form.CancelBitBtn.y(), Form.GrayLabel.geometry().bottom()) << "the bottom row under the symbols";

  // The next transmission of the window is a Morse text on one row again.
  Form.CancelBitBtn.click();
  Open(0);
  ExpectWholeAndApart(Form, "a Morse text after");
  Form.TextChanged(engine::EngineText::Text, "CQ ");
  EXPECT_EQ(Form.GrayLabel.text(), "CQ ");
}

TEST_F(WindowLayout, QsoStatusLineIsWholeBesideItsButtons) {
  Open(4);
  ExpectWholeAndApart(Form, "QSO idle");
  Form.EditBitBtn.click();  // to the speed field
  ExpectWholeAndApart(Form, "QSO speed field");
  Form.EditBitBtn.click();  // to the start field
  ASSERT_EQ(Form.QsoField(), 3);
  Form.TextEdit.setText("142130");
  Form.TxBitBtn.click();
  Tick();
  EXPECT_EQ(Form.TimeLabel.text(), "12:00:00 (transmission will start at 14:21:30)");
  ExpectWholeAndApart(Form, "QSO waiting for its start");
  ExpectLeftToRight({&Form.TxBitBtn, &Form.CancelBitBtn, &Form.EditBitBtn, &Form.TimeLabel});
  // A status line longer than any the design knew widens its box.
  Form.TextChanged(engine::EngineText::Status, "12:00:00 (waiting for rig localhost:4532 on the other desk)");
  ExpectWholeAndApart(Form, "a long status line");
  ExpectLeftToRight({&Form.TxBitBtn, &Form.CancelBitBtn, &Form.EditBitBtn, &Form.TimeLabel});
}

TEST_F(WindowLayout, StartTomorrowAndALostLineStayWhole) {
  Settings.StartTime = "110000";  // passed today
  Settings.RepeatCount = 0;
  Settings.RepeatInterval = 10;
  Open(0, false);
  Tick();
  EXPECT_TRUE(Form.TimeLabel.text().contains("tomorrow")) << Form.TimeLabel.text().toStdString();
  ExpectWholeAndApart(Form, "waiting for tomorrow");
  Form.LinesLost(hw::LineFailure("/dev/ttyUSB0", 5), "COM1 lost at 12:00:01: Input/output error", true);
  ExpectWholeAndApart(Form, "a lost line");
  EXPECT_GE(Form.ReasonLabel.y(), Form.LiveView.geometry().bottom()) << "under the live view";
}

// A timetable's top row (the speed, the slot, the next one) beside
// everything else, from slot to slot: WSPR-2's symbols in rows, a lost line
// under the live view.
class TimetableLayout : public TimetableWindowTest {};

TEST_F(TimetableLayout, TheSlotsRowStaysWholeFromSlotToSlot) {
  OpenTimetable();
  ExpectWholeAndApart(Form, "before the first slot");
  for (const std::int64_t at : {MinuteMs - 2'000, MinuteMs + 10'000, 3 * MinuteMs, 4 * MinuteMs + 30'000}) {
    RunUntil(at);
    ExpectWholeAndApart(Form, "at " + std::to_string(at) + " ms: " + Form.SlotLabel.text().toStdString());
  }
  Form.LinesLost(hw::LineFailure("/dev/ttyUSB0", 5), "COM1 lost at 12:04:30: Input/output error", false);
  ExpectWholeAndApart(Form, "a lost line");
}

TEST_F(WindowLayout, TestAndPortWindowsStayWhole) {
  Open(3);
  ExpectWholeAndApart(Form, "transmitter test");
  Form.CancelBitBtn.click();
  Port.OpenResult = false;
  Port.Reason =
      "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0: permission denied; add your user "
      "to the dialout group and log in again";
  Open(1);
  ExpectWholeAndApart(Form, "a port that failed to open");
  EXPECT_GT(Form.CancelBitBtn.y(), Form.ReasonLabel.y()) << "OK under the reason";
  const int reasonBottom =
      Form.ReasonLabel.y() + Form.ReasonLabel.heightForWidth(Form.ReasonLabel.width());
  EXPECT_GE(Form.CancelBitBtn.y() - reasonBottom, Form.fontMetrics().height() / 2)
      << "a gap between the reason's last line and OK";
}

// The window keeps its size and its place through a run whose live view line
// grows and shrinks (the text's end, the next start, their countdowns), and the
// place the user moved it to on the next showing.
TEST_F(WindowLayout, KeepsItsSizeAndPlaceThroughARun) {
  Settings.Texts[0] = "E";
  Settings.DotLengthMs = 1000;
  Settings.RepeatCount = 3;
  Settings.RepeatInterval = 1;
  Open(0);
  Form.move(137, 61);
  const QRect placed = Form.geometry();
  std::set<int> lineWidths;
  std::vector<QRect> otherPlaces;
  ASSERT_TRUE(TickUntil(
      [&] {
        if (Form.geometry() != placed) otherPlaces.push_back(Form.geometry());
        lineWidths.insert(Form.LiveView.sizeHint().width());
        return !Form.isVisible();
      },
      50'000));
  EXPECT_TRUE(otherPlaces.empty()) << otherPlaces.size() << " ticks elsewhere, first at x " << otherPlaces[0].x()
                                   << " width " << otherPlaces[0].width();
  EXPECT_GT(lineWidths.size(), 2u) << "the line's texts changed their length";
  ExpectWholeAndApart(Form, "after the run");

  Open(0);
  EXPECT_EQ(Form.geometry().topLeft(), placed.topLeft()) << "the next run's window where the last one was left";
  ExpectWholeAndApart(Form, "the next showing");
}

}  // namespace
}  // namespace vorel::testing
