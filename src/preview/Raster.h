#pragma once

// A picture in memory, RGB, one byte a channel, rows from the top: what the
// preview draws into, without a windowing toolkit, so the command line that
// writes it as a PNG needs no graphical stack.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::preview {

struct Rgb {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Raster {
 public:
  Raster() : Raster(0, 0, {}) {}
  Raster(int width, int height, Rgb ground);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Outside the picture: the ground colour read, nothing written.
  Rgb PixelColor(int x, int y) const;
  void SetPixel(int x, int y, Rgb colour);
  // A line one pixel wide from (x0, y0) to (x1, y1), both ends included; across or down only.
  void DrawLine(int x0, int y0, int x1, int y1, Rgb colour);
  // Latin-1 text in the built-in font, its cell's top-left corner at (x, top).
  void DrawText(int x, int top, std::string_view latin1, Rgb colour);
  // The rows of RGB bytes, top row first.
  const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

 private:
  int FWidth;
  int FHeight;
  Rgb FGround;
  std::vector<std::uint8_t> FBytes;
};

// The built-in font: a fixed cell, every character as wide as the next.
struct TextFont {
  static int Advance(std::string_view latin1);
  static int Height();  // of a cell, and of a line of text
};

// Writes the picture as a PNG file; "" when it worked, else the file and why not.
[[nodiscard]] std::string WritePng(const Raster& raster, const std::filesystem::path& path);

}  // namespace vorel::preview
