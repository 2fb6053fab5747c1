#pragma once

#include <string_view>

namespace vorel::core {

// The pattern of one character: "." and "-" elements closed by one " ".
// A space is a single " "; a character outside the alphabet has the empty
// pattern, so it is skipped: it sends nothing and takes no time.
std::string_view MorsePattern(char c);

}  // namespace vorel::core
