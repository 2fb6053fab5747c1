#include "ui/help/TMore2Form.h"

#include <QStringList>
#include <algorithm>

#include "ui/help/DialogLook.h"
#include "ui/help/HelpPages.h"

namespace vorel::ui {
namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TMore2Form::TMore2Form(QWidget* parent) : QDialog(parent), HelpMemo(this), ContinueBitBtn(this) {
  // Shown, never edited or focused; unlike a disabled control its text stays black.
  HelpMemo.setReadOnly(true);
  HelpMemo.setFocusPolicy(Qt::NoFocus);
  HelpMemo.setTextInteractionFlags(Qt::NoTextInteraction);
  HelpMemo.viewport()->setCursor(Qt::ArrowCursor);
  HelpMemo.setLineWrapMode(QPlainTextEdit::NoWrap);
  HelpMemo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  HelpMemo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SetButtonFaceBase(HelpMemo);
  QFont larger = HelpMemo.font();
  larger.setPointSizeF(larger.pointSizeF() * 1.25);
  HelpMemo.setFont(larger);
  HelpMemo.document()->setDocumentMargin(10);
  SetUpBitBtn(ContinueBitBtn, BitBtnKind::Ok);
  ContinueBitBtn.setDefault(true);
  connect(&ContinueBitBtn, &QPushButton::clicked, this, &QDialog::accept);

  // 620 x 346, wider or taller where the desktop's font needs it, so that
  // every line of every page shows whole and the button covers none.
  const QFontMetrics metrics = HelpMemo.fontMetrics();
  const int margin = 2 * (static_cast<int>(HelpMemo.document()->documentMargin()) + HelpMemo.frameWidth());
  int widest = 0;
  for (const HelpPage& page : HelpPages())
    for (std::string_view line : page.Lines)
      widest = std::max(widest, metrics.horizontalAdvance(ToQString(line)));
  const int width = std::max(620, widest + margin + metrics.averageCharWidth());
  const QSize button = ContinueBitBtn.sizeHint().expandedTo(ContinueBitBtn.minimumSize());
  const int textBottom = margin / 2 + (HelpLineCount - 1) * metrics.lineSpacing();
  const int height = std::max(346, textBottom + button.height() + 16);
  setFixedSize(width, height);
  HelpMemo.setGeometry(0, 0, width, height);
  ContinueBitBtn.setGeometry((width - button.width()) / 2, height - button.height() - 10, button.width(),
                             button.height());
  ContinueBitBtn.raise();
}

void TMore2Form::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TMore2Form::FormActivate() {
  // The whole area is rebuilt, so no line of the page shown before remains.
  QStringList lines;
  for (int i = 0; i < HelpLineCount; ++i) lines.append(QString());
  if (const HelpPage* page = FindHelpPage(HelpTopic)) {
    setWindowTitle(ToQString(page->Caption));
    for (std::size_t i = 0; i < page->Lines.size(); ++i)
      lines[static_cast<qsizetype>(i) + 1] = ToQString(page->Lines[i]);
  }
  HelpMemo.setPlainText(lines.join(QLatin1Char('\n')));
  ContinueBitBtn.setFocus();
}

}  // namespace vorel::ui
