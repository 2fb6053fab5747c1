#pragma once

#include <cstddef>
#include <string_view>

namespace vorel::settings {

// The length of the well-formed UTF-8 sequence at the start of text, or 0 for
// a stray continuation byte, an overlong form, a surrogate or a cut-off
// sequence (and for an empty text).
std::size_t Utf8SequenceLength(std::string_view text);

// The offset of the first byte that is not part of well-formed UTF-8, or
// text.size() when all of it is.
std::size_t FirstBadUtf8(std::string_view text);

}  // namespace vorel::settings
