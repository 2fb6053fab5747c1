#pragma once

// Reading a picture back through its own frequency axis.

#include "preview/PreviewPicture.h"

namespace vorel::preview {

// The middle of the brightest rows of a column in a frame's band.
inline int BrightestRow(const Raster& image, const PreviewLayout& layout, int frame, int column) {
  int first = -1;
  int last = -1;
  int brightest = -1;
  for (int y = layout.BandTop(frame); y < layout.BandTop(frame) + PreviewLayout::BandHeight; ++y) {
    const int red = image.PixelColor(PreviewLayout::PlotLeft + column, y).R;
    if (red > brightest) {
      brightest = red;
      first = y;
    }
    if (red == brightest) last = y;
  }
  return (first + last) / 2;
}

// A row back to Hz through the picture's own axis.
inline double HzOfRow(const PreviewLayout& layout, int frame, int y) {
  const double rowsPerHz = (PreviewLayout::BandHeight - 1) / layout.SpanHz;
  return layout.CentreHz + (layout.BandTop(frame) + PreviewLayout::BandHeight / 2 - y) / rowsPerHz;
}

}  // namespace vorel::preview
