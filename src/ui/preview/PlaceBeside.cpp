/*
 * Places a rectangle flush against one side of another without covering it. The first side in a
 * fixed order with room for the full wanted size wins. Failing that, each side is tried with a
 * shrunken size, and the one showing the largest area on the screen is taken.
 */
#include "ui/preview/PlaceBeside.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vorel::ui {

namespace {

enum class Side : std::uint8_t { Right, Left, Below, Above };

// The room on one side of anchor within the screen (negative when anchor
// reaches past the screen's edge there).
QSize Room(Side side, const QRect& anchor, const QRect& screen) {
  switch (side) {
    case Side::Right: return {screen.right() - anchor.right(), screen.height()};
    case Side::Left: return {anchor.left() - screen.left(), screen.height()};
    case Side::Below: return {screen.width(), screen.bottom() - anchor.bottom()};
    case Side::Above: return {screen.width(), anchor.top() - screen.top()};
  }
  return {};
}

// A start as near to start as keeps the length within [low, high], when it fits.
int Clamp(int start, int length, int low, int high) {
  // QRect's right and bottom are inclusive, hence the + 1: length 300 with high 999 starts at 700
  // at the latest. When the length does not fit, low wins and the far end runs over.
  return std::max(low, std::min(start, high - length + 1));
}

// Only the axis along the shared edge is clamped; clamping the other could push the rectangle over
// anchor.
QRect PlaceOn(Side side, const QRect& anchor, const QSize& size, const QRect& screen) {
  const int x = Clamp(anchor.left(), size.width(), screen.left(), screen.right());
  const int y = Clamp(anchor.top(), size.height(), screen.top(), screen.bottom());
  switch (side) {
    case Side::Right: return {QPoint(anchor.right() + 1, y), size};
    case Side::Left: return {QPoint(anchor.left() - size.width(), y), size};
    case Side::Below: return {QPoint(x, anchor.bottom() + 1), size};
    case Side::Above: return {QPoint(x, anchor.top() - size.height()), size};
  }
  return {};
}

}  // namespace

QRect PlaceBeside(const QRect& anchor, const QSize& wanted, const QRect& screen, const QSize& minimum) {
  constexpr std::array sides{Side::Right, Side::Left, Side::Below, Side::Above};
  for (Side side : sides) {
    const QSize room = Room(side, anchor, screen);
    if (room.width() >= wanted.width() && room.height() >= wanted.height()) {
      return PlaceOn(side, anchor, wanted, screen);
    }
  }
  Side best = Side::Right;
  QSize bestSize;
  // Below any real area, so the first side is taken even when nothing would show.
  int bestShownArea = -1;
  for (Side side : sides) {
    const QSize room = Room(side, anchor, screen);
    // Shrinks to the room but not below minimum: wanted 400, room 150 and minimum 200 give 200, of
    // which 150 show.
    const QSize size(std::max(minimum.width(), std::min(wanted.width(), room.width())),
                     std::max(minimum.height(), std::min(wanted.height(), room.height())));
    // What of it the screen shows.
    const int shownArea = std::clamp(room.width(), 0, size.width()) * std::clamp(room.height(), 0, size.height());
    if (shownArea > bestShownArea) {
      best = side;
      bestSize = size;
      bestShownArea = shownArea;
    }
  }
  return PlaceOn(best, anchor, bestSize, screen);
}

}  // namespace vorel::ui
