#pragma once

#include <sys/types.h>

#include <filesystem>
#include <system_error>

namespace vorel::service {

// mkdir -p: creates folder and the parents it lacks with mode (less the
// umask); folders that exist stay as they are. False with the reason of the
// first step that failed (a file in the way: not a directory).
[[nodiscard]] bool MakeFolders(const std::filesystem::path& folder, mode_t mode, std::error_code& error);

}  // namespace vorel::service
