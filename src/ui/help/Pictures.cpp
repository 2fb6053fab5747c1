#include "ui/help/Pictures.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace vorel::ui {

QString LogoResource() {
  return QStringLiteral(":/vorel/logo.svg");
}
QString SchematicResource() {
  return QStringLiteral(":/vorel/interface.svg");
}

QIcon VorelIcon() {
  // Rendered here rather than left to the SVG icon plugin, so the icon
  // shows even where that plugin is not installed.
  QSvgRenderer renderer(QStringLiteral(":/vorel/vorel.svg"));
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace vorel::ui
