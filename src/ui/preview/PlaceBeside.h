#pragma once

#include <QRect>
#include <QSize>

namespace vorel::ui {

// Where a window of the wanted size (frame included) goes so that it leaves
// anchor (frame included) whole in sight: beside it on the screen's free
// side, else below or above it, whichever has room for the whole window; when
// none has, the side with the most room, the window shrunk to that room (but
// never below minimum, even if it then reaches past the screen). Never over
// anchor.
QRect PlaceBeside(const QRect& anchor, const QSize& wanted, const QRect& screen, const QSize& minimum);

}  // namespace vorel::ui
