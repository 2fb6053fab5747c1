#include "ui/help/ClickLabel.h"

#include <QMouseEvent>

namespace vorel::ui {

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Released outside the label, a press is taken back, as on a button.
  if (OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) OnClick();
}

}  // namespace vorel::ui
