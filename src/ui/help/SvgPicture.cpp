#include "ui/help/SvgPicture.h"

#include <QPainter>

namespace vorel::ui {

SvgPicture::SvgPicture(const QString& resource, QWidget* parent) : QWidget(parent), FRenderer(resource) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the drawings cover every pixel
}

void SvgPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  FRenderer.render(&painter, rect());
}

}  // namespace vorel::ui
