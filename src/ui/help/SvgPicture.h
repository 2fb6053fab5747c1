#pragma once

#include <QString>
#include <QSvgRenderer>
#include <QWidget>

namespace vorel::ui {

// A picture control: an SVG drawing stretched over the whole widget, or
// kept in its proportions and centred on the widget's background, redrawn at
// every size so it stays sharp.
class SvgPicture : public QWidget {
 public:
  explicit SvgPicture(const QString& resource, QWidget* parent = nullptr);

  // True when the drawing could be read.
  bool IsValid() const { return FRenderer.isValid(); }
  // Keeps the drawing's proportions instead of stretching it.
  void SetKeepAspectRatio(bool keep);
  // Where the drawing goes in the widget.
  QRectF DrawingRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSvgRenderer FRenderer;
  bool FKeepAspect = false;
};

}  // namespace vorel::ui
