/*
 * Converts or mends byte strings so that the result is UTF-8, building a new string and leaving
 * the input alone.
 */
#include "service/Utf8.h"

#include <cstdint>

#include "settings/Utf8Text.h"

namespace vorel::service {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

}  // namespace

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char c : latin1) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80) {
      out += c;
    } else {
      // Two bytes cover all codes from 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string RepairUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = settings::Utf8SequenceLength(text);
    if (length == 0) {
      out += Replacement;
      // Dropping a single byte lets a valid sequence right behind the bad one survive.
      text.remove_prefix(1);
    } else {
      out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace vorel::service
