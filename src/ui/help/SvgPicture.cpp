#include "ui/help/SvgPicture.h"

#include <QPainter>

namespace vorel::ui {

SvgPicture::SvgPicture(const QString& resource, QWidget* parent) : QWidget(parent), FRenderer(resource) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the drawings cover every pixel
}

void SvgPicture::SetKeepAspectRatio(bool keep) {
  FKeepAspect = keep;
  update();
}

QRectF SvgPicture::DrawingRect() const {
  const QSizeF box = FRenderer.viewBoxF().size();
  if (!FKeepAspect || box.isEmpty()) return QRectF(rect());
  const QSizeF fitted = box.scaled(QSizeF(size()), Qt::KeepAspectRatio);
  return {QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
}

void SvgPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The margins beside a drawing kept in proportion show the background.
  if (FKeepAspect) painter.fillRect(rect(), palette().color(backgroundRole()));
  FRenderer.render(&painter, DrawingRect());
}

}  // namespace vorel::ui
