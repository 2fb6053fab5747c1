#pragma once

#include <QString>
#include <QSvgRenderer>
#include <QWidget>

namespace vorel::ui {

// A picture control: an SVG drawing stretched over the whole widget,
// redrawn at every size so it stays sharp.
class SvgPicture : public QWidget {
 public:
  explicit SvgPicture(const QString& resource, QWidget* parent = nullptr);

  // True when the drawing could be read.
  bool IsValid() const { return FRenderer.isValid(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSvgRenderer FRenderer;
};

}  // namespace vorel::ui
