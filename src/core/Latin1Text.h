#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorel::core {

// The stored texts hold one Latin-1 byte per character; the command line and
// the terminal speak UTF-8. These convert at that boundary only.

// UTF-8 of a Latin-1 text: every byte is one character, so this never fails.
std::string Latin1ToUtf8(std::string_view latin1);

// A UTF-8 text turned into Latin-1, or where that is impossible the first
// character that cannot be held (its UTF-8 bytes), or no UTF-8 at all.
struct Latin1Conversion {
  std::optional<std::string> Text;  // set when every character fits
  std::string Offending;            // else: the first character outside Latin-1 ("€"), empty when no UTF-8
};
Latin1Conversion Utf8ToLatin1(std::string_view utf8);

// The capital of a Latin-1 letter as the edit boxes make it while typing:
// a to z and à to þ (without ÷) become A to Z and À to Þ; ß, µ and ÿ have no
// capital inside Latin-1 and stay, as does every other character.
char UpperCaseLatin1(char c);

}  // namespace vorel::core
