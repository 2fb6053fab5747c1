/*
 * Converts whole texts between Latin-1 and UTF-8 and capitalises single Latin-1 characters. The
 * functions share no state and do not call each other. Decoding gives up at the first sequence
 * that does not fit one byte and drops what it had converted so far.
 */
#include "core/Latin1Text.h"

#include <cstdint>

namespace vorel::core {

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  for (const char c : latin1) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      // Two bytes are enough up to FF: E9 becomes C3 A9.
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

Latin1Conversion Utf8ToLatin1(std::string_view utf8) {
  std::string latin1;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    // The length of the sequence, from its lead byte; 0 for no lead byte.
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                              : (lead & 0xF8) == 0xF0 ? 4 : 0;
    // Tested before the loop below, so a sequence cut off at the end is never read past the text.
    if (length == 0 || i + length > utf8.size()) return {};
    // Strips the length marker from the lead byte: for two bytes 7F >> 2 leaves the mask 1F.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return {};
      code = code << 6 | (next & 0x3F);
    }
    // Overlong forms (C0 80 for NUL) are no UTF-8 either.
    constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    if (code > 0xFF) return {.Text = std::nullopt, .Offending = std::string(utf8.substr(i, length))};
    latin1 += static_cast<char>(code);
    i += length;
  }
  return {.Text = std::move(latin1), .Offending = {}};
}

char UpperCaseLatin1(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  // F7 is left out because 20 less would turn ÷ into ×.
  const bool small = (byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7);
  return small ? static_cast<char>(byte - 0x20) : c;
}

}  // namespace vorel::core
