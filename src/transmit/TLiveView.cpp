/*
 * Lays out two lamps and four labels in one row and repaints or rewrites them as the setters are
 * called. Lamp colours go from a LampState through two colour functions into the label's palette.
 * Every label text goes through SetShownText, which hides an empty label and redoes the layout at
 * once, so a size read right after a setter is current. WidthFor adds up the same spacings that
 * the constructor and changeEvent set, so a change to one of the three has to be carried into the
 * others.
 */
#include "transmit/TLiveView.h"

#include <QEvent>
#include <QFontMetrics>
#include <initializer_list>
#include <utility>

namespace vorel::transmit {

QColor LampBackground(LampState state) {
  switch (state) {
    case LampState::Off:
      return {200, 200, 200};
    case LampState::On:
      return {0, 170, 0};
    case LampState::Failed:
      return {220, 0, 0};
  }
  // Reached only by a value outside the enum, which then looks like Off; leaving default out of
  // the switch lets the compiler warn when a state is added.
  return {200, 200, 200};
}

QColor LampForeground(LampState state) {
  switch (state) {
    case LampState::Off:
      return {90, 90, 90};
    case LampState::On:
    case LampState::Failed:
      return Qt::white;
  }
  return Qt::black;
}

void TLiveView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The spacing and the lamps' room follow the font.
  if (event->type() != QEvent::FontChange) return;
  // With an average character of 7 pixels, the widgets stand 14 apart and each lamp has 7 on its
  // left and right, the same measures as in the constructor.
  const int unit = fontMetrics().averageCharWidth();
  FLayout.setSpacing(unit * 2);
  for (QLabel* lamp : {&KeyLamp, &PttLamp}) lamp->setContentsMargins(unit, 1, unit, 1);
  FLayout.activate();
}

// The labels are members that also have this widget as parent. They are destroyed before the
// QWidget base, and so leave its list of children before it would delete them.
TLiveView::TLiveView(QWidget* parent)
    : QWidget(parent),
      FLayout(this),
      KeyLamp(QStringLiteral("KEY"), this),
      PttLamp(QStringLiteral("PTT/DFCW"), this),
      TextTimeLabel(this),
      NextStartLabel(this),
      ClockLabel(this),
      HealthLabel(this) {
  FLayout.setContentsMargins(0, 0, 0, 0);
  FLayout.setSpacing(fontMetrics().averageCharWidth() * 2);
  for (QLabel* lamp : {&KeyLamp, &PttLamp}) {
    lamp->setAlignment(Qt::AlignCenter);
    // Without this a label does not paint its Window colour, and SetLamp's background would not
    // show.
    lamp->setAutoFillBackground(true);
    // Room around the caption, from the font, so the lamp reads as a lamp.
    const int pad = fontMetrics().averageCharWidth();
    lamp->setContentsMargins(pad, 1, pad, 1);
  }
  FLayout.addWidget(&KeyLamp);
  FLayout.addWidget(&PttLamp);
  FLayout.addSpacing(fontMetrics().averageCharWidth() * 2);
  FLayout.addWidget(&TextTimeLabel);
  FLayout.addWidget(&NextStartLabel);
  // The stretch takes the spare width, which pushes the clock and its health to the right end.
  FLayout.addStretch(1);
  FLayout.addWidget(&ClockLabel);
  FLayout.addWidget(&HealthLabel);
  for (auto [widget, name] :
       std::initializer_list<std::pair<QWidget*, const char*>>{{&KeyLamp, "KeyLamp"},
                                                               {&PttLamp, "PttLamp"},
                                                               {&TextTimeLabel, "TextTimeLabel"},
                                                               {&NextStartLabel, "NextStartLabel"},
                                                               {&ClockLabel, "ClockLabel"},
                                                               {&HealthLabel, "HealthLabel"}}) {
    widget->setObjectName(QString::fromLatin1(name));
  }
  SetLamps(LampState::Off, LampState::Off);
  // Hidden explicitly, so showing the parent does not show them while they have no text.
  for (QLabel* label : {&TextTimeLabel, &NextStartLabel, &ClockLabel, &HealthLabel}) label->hide();
}

int TLiveView::WidthFor(std::initializer_list<QString> widestTexts) const {
  const QFontMetrics metrics(fontMetrics());
  const int spacing = FLayout.spacing();
  // The lamps, the room after them, then each label with the layout's spacing.
  int width = KeyLamp.sizeHint().width() + spacing + PttLamp.sizeHint().width() + spacing +
              metrics.averageCharWidth() * 2;
  // Each text costs one spacing, its own width and 2 pixels to spare: at a spacing of 14, a text
  // 80 wide adds 96. Hidden labels count too if their text is in the list.
  for (const QString& text : widestTexts) width += spacing + metrics.horizontalAdvance(text) + 2;
  return width;
}

void TLiveView::SetLamp(QLabel& lamp, LampState state) {
  // Changing a copy of the lamp's own palette keeps its other colours.
  QPalette look = lamp.palette();
  look.setColor(QPalette::Window, LampBackground(state));
  look.setColor(QPalette::WindowText, LampForeground(state));
  lamp.setPalette(look);
}

void TLiveView::SetLamps(LampState key, LampState ptt) {
  SetLamp(KeyLamp, key);
  SetLamp(PttLamp, ptt);
  FKey = key;
  FPtt = ptt;
}

void TLiveView::SetShownText(QLabel& label, const QString& text) {
  // Nothing to do when text and visibility already agree, which spares a layout pass on each
  // refresh. isHidden is the label's own state; isVisible would also be false while the window is
  // not shown yet.
  if (label.text() == text && label.isHidden() == text.isEmpty()) return;
  label.setText(text);
  label.setVisible(!text.isEmpty());
  // At once, not at the next turn of the event loop: the window sizes itself
  // from the result, and no label is ever drawn cut.
  label.updateGeometry();
  FLayout.invalidate();
  FLayout.activate();
}

void TLiveView::SetTextTime(const QString& text) {
  // With FLinesOnly set the text is dropped here, so a caller may go on sending it at every
  // refresh.
  SetShownText(TextTimeLabel, FLinesOnly ? QString() : text);
}

void TLiveView::SetNextStart(const QString& text) {
  SetShownText(NextStartLabel, FLinesOnly ? QString() : text);
}

void TLiveView::SetClock(const QString& text) {
  SetShownText(ClockLabel, text);
}

void TLiveView::SetHealth(const QString& text, bool bad) {
  SetShownText(HealthLabel, text);
  QPalette look = HealthLabel.palette();
  // The normal colour is taken from this widget, not from the label, whose palette may still hold
  // the red of the last call.
  look.setColor(QPalette::WindowText, bad ? QColor(Qt::red) : palette().color(QPalette::WindowText));
  HealthLabel.setPalette(look);
}

void TLiveView::SetLinesOnly(bool linesOnly) {
  FLinesOnly = linesOnly;
  // Switching it off brings no text back: the two labels stay empty until their setters are next
  // called.
  if (!linesOnly) return;
  SetShownText(TextTimeLabel, QString());
  SetShownText(NextStartLabel, QString());
}

}  // namespace vorel::transmit
