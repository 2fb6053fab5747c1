// The preview's own raster: its text in the built-in console font, and the
// PNG file read back by libpng pixel for pixel.

#include "preview/Raster.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "support/TempDir.h"

namespace vorel::preview {
namespace {

constexpr Rgb Ground{8, 12, 40};
constexpr Rgb Ink{255, 244, 150};

int InkIn(const Raster& r, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += r.PixelColor(x, y) == Ink;
  return n;
}

TEST(Raster, TextTakesAFixedCellForEveryLatin1Character) {
  const int cell = TextFont::Advance("A");
  ASSERT_GT(cell, 0);
  EXPECT_EQ(TextFont::Advance("12:00"), 5 * cell);
  EXPECT_GE(TextFont::Height(), 10);
  Raster r(200, 40, Ground);
  r.DrawText(10, 5, "A \xC4?", Ink);  // A, a space, A with diaeresis (Latin-1), a question mark
  EXPECT_GT(InkIn(r, 10, 5, cell, TextFont::Height()), 5) << "A";
  EXPECT_EQ(InkIn(r, 10 + cell, 5, cell, TextFont::Height()), 0) << "the space";
  EXPECT_GT(InkIn(r, 10 + 2 * cell, 5, cell, TextFont::Height()), InkIn(r, 10, 5, cell, TextFont::Height()))
      << "the diaeresis adds to the A";
  EXPECT_EQ(InkIn(r, 0, 0, 10, 40) + InkIn(r, 10 + 4 * cell, 0, 200 - 10 - 4 * cell, 40), 0) << "nothing outside";
}

TEST(Raster, ThePngFileHoldsEveryPixel) {
  Raster r(37, 11, Ground);
  r.DrawLine(3, 0, 3, 10, Ink);
  r.DrawLine(0, 5, 36, 5, Rgb{255, 60, 60});
  r.SetPixel(36, 10, Rgb{1, 2, 3});
  r.SetPixel(99, 99, Ink);  // off the picture: nothing
  testing_support::TempDir dir;
  ASSERT_EQ(WritePng(r, dir / "r.png"), "");

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "r.png").c_str()), 0) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0) << image.message;
  EXPECT_EQ(image.width, 37u);
  EXPECT_EQ(image.height, 11u);
  EXPECT_EQ(pixels, r.Bytes());

  EXPECT_NE(WritePng(r, dir / "no" / "r.png").find("no/r.png: "), std::string::npos);
}

}  // namespace
}  // namespace vorel::preview
