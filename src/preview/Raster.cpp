/*
 * Keeps an RGB byte buffer, draws lines and bitmap text into it, and writes it out as a PNG
 * through libpng. Lines and text both go through SetPixel, which does the clipping, so they may
 * run over the edges. The font is parsed from built-in data once, when text is first drawn or
 * measured, and is then shared by DrawText and TextFont. WritePng returns its failures as text
 * that begins with the path.
 */
#include "preview/Raster.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "preview/PreviewFontData.h"

namespace vorel::preview {

namespace {

// The console font as PSF version 2 lays it out (kbd's font-formats): a
// header of eight little-endian 32-bit words, the glyphs (rows of whole
// bytes, the leftmost pixel in the high bit), then for each glyph the UTF-8
// characters it shows, ended by 0xFF.
class ConsoleFont {
 public:
  // Reads the header, then fills the table from character to glyph, either one to one or from the
  // font's own Unicode list.
  ConsoleFont() {
    const std::uint8_t* data = PreviewFontPsf;
    const auto word = [data](std::size_t i) {
      std::uint32_t value = 0;
      // Goes from the highest byte down, so the bytes 20 00 00 00 give 0x20, whatever the
      // machine's byte order.
      for (std::size_t b = 4; b-- > 0;) value = value << 8 | data[4 * i + b];
      return value;
    };
    FHeaderSize = word(2);
    const std::uint32_t flags = word(3);
    FGlyphs = word(4);
    FBytesPerGlyph = word(5);
    FHeight = static_cast<int>(word(6));
    FWidth = static_cast<int>(word(7));
    FGlyphOf.fill(-1);
    // Bit 0 says that a Unicode table follows the glyphs. Without it, a glyph's number is its
    // character code.
    if ((flags & 1) == 0) {
      for (std::uint32_t c = 0; c < std::min<std::uint32_t>(FGlyphs, 256); ++c) FGlyphOf[c] = static_cast<int>(c);
      return;
    }
    std::size_t at = FHeaderSize + FGlyphs * FBytesPerGlyph;
    for (std::uint32_t glyph = 0; glyph < FGlyphs && at < PreviewFontPsfSize; ++glyph) {
      // Single characters up to 0xFE (a sequence after it is a combination, not needed here).
      bool inSequence = false;
      while (at < PreviewFontPsfSize && data[at] != 0xFF) {
        const std::uint8_t b = data[at];
        if (b == 0xFE) {
          inSequence = true;
          ++at;
          continue;
        }
        std::uint32_t code = b;
        std::size_t length = 1;
        if (b >= 0xC0 && b < 0xE0 && at + 1 < PreviewFontPsfSize) {
          // Joins the low five bits of the first byte to the low six of the second: C3 A9 gives 3
          // * 64 + 41 = 233, the Latin-1 é.
          code = (b & 0x1Fu) << 6 | (data[at + 1] & 0x3Fu);
          length = 2;
        } else if (b >= 0xE0 && b < 0xF0) {
          length = 3;
          code = 0x10000;  // beyond Latin-1: not looked up
        } else if (b >= 0xF0) {
          length = 4;
          code = 0x10000;
        }
        // The first glyph that lists a character keeps it; codes from 256 up have no place in the
        // table.
        if (!inSequence && code < 256 && FGlyphOf[code] < 0) FGlyphOf[code] = static_cast<int>(glyph);
        at += length;
      }
      // Steps over the 0xFF that ends this glyph's list.
      ++at;
    }
  }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // The row bits of a character's glyph; a '?' for one the font lacks.
  const std::uint8_t* Glyph(unsigned char c) const {
    int glyph = FGlyphOf[c];
    // If the font lacks '?' as well, glyph 0 is used, so the index is never negative.
    if (glyph < 0) glyph = std::max(FGlyphOf['?'], 0);
    return PreviewFontPsf + FHeaderSize + static_cast<std::size_t>(glyph) * FBytesPerGlyph;
  }
  // Rows are padded to whole bytes: a width of 12 takes (12 + 7) / 8 = 2.
  std::size_t RowBytes() const { return static_cast<std::size_t>((FWidth + 7) / 8); }

 private:
  std::uint32_t FHeaderSize = 32;
  std::uint32_t FGlyphs = 0;
  std::uint32_t FBytesPerGlyph = 0;
  int FHeight = 0;
  int FWidth = 0;
  // Glyph number for each Latin-1 code; -1 marks one the font does not show.
  std::array<int, 256> FGlyphOf{};
};

const ConsoleFont& Font() {
  static const ConsoleFont font;
  return font;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// Negative sizes become 0, which keeps the buffer's size from wrapping to a huge value. FBytes is
// sized from FWidth and FHeight, so those must stay declared before it.
Raster::Raster(int width, int height, Rgb ground)
    : FWidth(std::max(width, 0)),
      FHeight(std::max(height, 0)),
      FGround(ground),
      FBytes(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight) * 3) {
  for (std::size_t i = 0; i < FBytes.size(); i += 3) {
    FBytes[i] = ground.R;
    FBytes[i + 1] = ground.G;
    FBytes[i + 2] = ground.B;
  }
}

Rgb Raster::PixelColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return FGround;
  // Three bytes a pixel without row padding: in a picture 100 wide, (5, 2) starts at (2 * 100 + 5)
  // * 3 = 615.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x)) * 3;
  return {FBytes[i], FBytes[i + 1], FBytes[i + 2]};
}

void Raster::SetPixel(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x)) * 3;
  FBytes[i] = colour.R;
  FBytes[i + 1] = colour.G;
  FBytes[i + 2] = colour.B;
}

void Raster::DrawLine(int x0, int y0, int x1, int y1, Rgb colour) {
  // The ends may come in either order. Two points that differ in both x and y fill the whole
  // rectangle between them.
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) SetPixel(x, y, colour);
}

void Raster::DrawText(int x, int top, std::string_view latin1, Rgb colour) {
  const ConsoleFont& font = Font();
  for (const char c : latin1) {
    // The cast matters where char is signed: a character above 0x7F would otherwise turn into a
    // wrong index.
    const std::uint8_t* rows = font.Glyph(static_cast<unsigned char>(c));
    for (int row = 0; row < font.Height(); ++row) {
      const std::uint8_t* bits = rows + static_cast<std::size_t>(row) * font.RowBytes();
      for (int column = 0; column < font.Width(); ++column) {
        // Column 10 is tested in byte 1 with mask 0x20. Clear bits paint nothing, so what lies
        // under the text shows through.
        if ((bits[column / 8] & (0x80 >> (column % 8))) != 0) SetPixel(x + column, top + row, colour);
      }
    }
    x += font.Width();
  }
}

int TextFont::Advance(std::string_view latin1) { return static_cast<int>(latin1.size()) * Font().Width(); }
int TextFont::Height() { return Font().Height(); }

std::string WritePng(const Raster& raster, const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return path.string() + ": " + std::strerror(errno);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    // Also reached when png itself is null, which libpng accepts here.
    png_destroy_write_struct(&png, nullptr);
    return path.string() + ": libpng could not start";
  }
  // libpng reports its errors by a long jump back here; nothing on this side owns anything that needs unwinding.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return path.string() + ": libpng could not write the picture";
  }
  png_init_io(png, file.get());
  // libpng refuses a width or height of 0, so an empty raster ends in the error branch above, with
  // the file already created.
  png_set_IHDR(png, info, static_cast<png_uint_32>(raster.Width()), static_cast<png_uint_32>(raster.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const auto rowBytes = static_cast<std::size_t>(raster.Width()) * 3;
  for (int y = 0; y < raster.Height(); ++y) {
    png_write_row(png, raster.Bytes().data() + static_cast<std::size_t>(y) * rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Pushes out what stdio still buffers, so that a full disk is reported here and not lost.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0) return path.string() + ": " + std::strerror(errno);
  // release() hands the file over, so the unique_ptr does not close it a second time and the
  // result of closing can be checked.
  if (std::fclose(file.release()) != 0) return path.string() + ": " + std::strerror(errno);
  return {};
}

}  // namespace vorel::preview
