#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace vorel::settings {

// Replaces the file at path with data, or leaves it as it was: the bytes go to
// a temporary file in the same folder, reach the disk, and are renamed over
// path, so a crash or a full disk never leaves a short or mixed file. A file
// without write permission is not replaced; its permissions carry over to the
// new file, and a symbolic link keeps pointing to the new content.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                         std::error_code& error);

}  // namespace vorel::settings
