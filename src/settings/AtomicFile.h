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
// new file, and a symbolic link keeps pointing to the new content, which is
// written in the folder of the link's target. Only a regular file is
// replaced: a FIFO, device or folder at path (or behind its link) fails with
// FileError::NotRegularFile, and /dev/null (a link to it) is left as it is and
// counts as saved. The temporary file is ".NAME.save-PID-RANDOM" beside the
// target; those left by a save that was killed are removed by the next one.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                         std::error_code& error);

}  // namespace vorel::settings
