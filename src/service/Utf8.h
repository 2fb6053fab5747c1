#pragma once

#include <string>
#include <string_view>

namespace vorel::service {

// The stored texts hold one Latin-1 byte per character; the status file and
// the logs are UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

// The text with every byte that does not belong to a well-formed UTF-8
// sequence (stray continuation bytes, overlong forms, surrogates, a cut-off
// sequence) replaced by U+FFFD, so a reader never meets invalid UTF-8.
std::string RepairUtf8(std::string_view text);

}  // namespace vorel::service
