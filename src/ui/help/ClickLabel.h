#pragma once

#include <QLabel>
#include <functional>

namespace vorel::ui {

// A label that answers a left click; without OnClick it is a plain label.
class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;

  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace vorel::ui
