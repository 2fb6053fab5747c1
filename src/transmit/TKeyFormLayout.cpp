// The rows of the transmission window, laid out from the font's metrics: the
// design's places where the controls fit there, moved along their row and the
// window widened where a caption needs more room, so no control covers
// another and no text is cut.
#include <QFontMetrics>
#include <algorithm>
#include <vector>

#include "transmit/TKeyForm.h"

namespace vorel::transmit {

namespace {

constexpr int Margin = 15;
constexpr int StatusRightMargin = 5;  // the status line's box ends 5 pixels from the edge
constexpr int RowY = 90;              // the bottom row's buttons
constexpr int RowLabelY = 95;         // and its labels
constexpr int ButtonWidth = 100;
constexpr int ButtonHeight = 33;
constexpr int LabelHeight = 35;
constexpr int ReasonHeight = 40;
constexpr int DesignStatusWidth = 400;
constexpr int DesignSlotX = 300;  // a timetable's slot, on the speed's row
// The status line's longest usual text; a longer one widens its box for the showing.
constexpr const char* LongStatus = "00:00:00 (transmission will start at 00:00:00)";

struct RowItem {
  QWidget* Widget;
  int PreferredX;
  int Width;
  int Y;
  int Height;
  int X = 0;
};

}  // namespace

void TKeyForm::Relayout() {
  const QFontMetrics metrics(font());
  const int gap = std::max(8, metrics.averageCharWidth());
  const int labelHeight = std::max(LabelHeight, metrics.height());
  int width = ClientWidth;

  // The text line: the three progress labels lie over each other, each fits
  // its text. A text of several rows pushes everything under it down.
  int textHeight = labelHeight;
  for (const QLabel* label : {&GrayLabel, &BlueLabel, &BlackLabel}) {
    if (label->isHidden()) continue;
    width = std::max(width, label->x() + label->sizeHint().width() + Margin);
    textHeight = std::max(textHeight, label->sizeHint().height());
  }
  const int textShift = textHeight - labelHeight;

  // A timetable's top row: the slot after the speed, the next one at the right end.
  if (!SlotLabel.isHidden()) {
    const int slotX = std::max(DesignSlotX, SpeedLabel.x() + SpeedLabel.sizeHint().width() + 2 * gap);
    SlotLabel.setGeometry(slotX, SpeedLabel.y(), SlotLabel.sizeHint().width(), labelHeight);
    width = std::max(width, slotX + SlotLabel.sizeHint().width() + 2 * gap + NextLabel.sizeHint().width() + Margin);
  }

  // The bottom row, in its order; the status line's box at its right end. A
  // reason under the result pushes it down by the reason's lines and a gap,
  // at the design's width (a wider window only needs fewer lines).
  const int reasonUnderResult =
      std::max(ReasonHeight, ReasonLabel.heightForWidth(ClientWidth - 2 * Margin)) + metrics.height() / 2;
  const int rowShift = (FReasonPlace == ReasonPlace::UnderResult ? reasonUnderResult : 0) + textShift;
  std::vector<RowItem> row;
  const auto button = [&](QPushButton& b, int x) {
    row.push_back({&b, x, std::max(ButtonWidth, b.sizeHint().width()), RowY + rowShift,
                   std::max(ButtonHeight, b.sizeHint().height())});
  };
  bool withStatus = false;
  switch (FRun.KeyFormMode) {
    case settings::KeyFormMode::Transmit:
      row.push_back({&RepeatLabel, Margin, RepeatLabel.sizeHint().width(), RowLabelY + textShift, labelHeight});
      button(CancelBitBtn, 427);
      withStatus = true;
      break;
    case settings::KeyFormMode::Qso:
      button(TxBitBtn, 283);
      button(CancelBitBtn, 427);
      button(EditBitBtn, 570);
      withStatus = true;
      break;
    case settings::KeyFormMode::OpenPort:
    case settings::KeyFormMode::ReleasePort:
    case settings::KeyFormMode::Test:
      button(CancelBitBtn, 427);
      break;
  }
  const auto pushRight = [&] {
    int right = Margin - gap;
    for (RowItem& item : row) {
      item.X = std::max(item.X, right + gap);
      right = item.X + item.Width;
    }
    return right;
  };
  for (RowItem& item : row) item.X = item.PreferredX;
  int right = pushRight();
  if (withStatus) {
    FStatusWidth =
        std::max({FStatusWidth, DesignStatusWidth, metrics.horizontalAdvance(QString::fromLatin1(LongStatus)),
                  TimeLabel.sizeHint().width()});
    // Pulled left into free room before the window is widened.
    int limit = width - StatusRightMargin - FStatusWidth - gap;
    for (auto it = row.rbegin(); it != row.rend(); ++it) {
      it->X = std::min(it->X, limit - it->Width);
      limit = it->X - gap;
    }
    right = pushRight();
    width = std::max(width, right + gap + FStatusWidth + StatusRightMargin);
    TimeLabel.setGeometry(width - StatusRightMargin - FStatusWidth, RowLabelY + textShift, FStatusWidth, labelHeight);
  } else {
    width = std::max(width, right + Margin);
  }

  // Below the design's rows: the timeline, the live view, then a lost line's message.
  int height = ClientHeight + rowShift;
  if (!LiveView.isHidden()) width = std::max(width, LiveViewWidth() + 2 * Margin);
  if (!Timeline.isHidden()) {
    Timeline.setGeometry(Margin, height, width - 2 * Margin, TTimelineStrip::StripHeight);
    height += TTimelineStrip::StripHeight + 6;
  }
  if (!LiveView.isHidden()) {
    const QSize live = LiveView.sizeHint();
    LiveView.setGeometry(Margin, height, width - 2 * Margin, live.height());
    height += live.height() + 6;
  }
  switch (FReasonPlace) {
    case ReasonPlace::None:
      break;
    case ReasonPlace::UnderResult:
      ReasonLabel.setGeometry(Margin, RowY, width - 2 * Margin, reasonUnderResult - metrics.height() / 2);
      break;
    case ReasonPlace::UnderRow:
      ReasonLabel.setGeometry(Margin, height, width - 2 * Margin, ReasonHeight);
      height += ReasonHeight;
      break;
  }

  for (const RowItem& item : row) item.Widget->setGeometry(item.X, item.Y, item.Width, item.Height);
  TextEdit.setGeometry(TextEdit.x(), TextEdit.y(), width - TextEdit.x() - Margin, TextEdit.height());
  PreviewButton.move(width - Margin - PreviewButton.width(), PreviewButton.y());
  NextLabel.setGeometry(width - Margin - NextLabel.sizeHint().width(), SpeedLabel.y(), NextLabel.sizeHint().width(),
                        labelHeight);
  if (size() == QSize(width, height)) return;
  // It grows from where it stands: moving it with each change would walk it
  // across the screen, by the frame's offset each time.
  setFixedSize(width, height);
}

}  // namespace vorel::transmit
