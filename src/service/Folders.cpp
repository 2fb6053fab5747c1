#include "service/Folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace vorel::service {

bool MakeFolders(const std::filesystem::path& folder, mode_t mode, std::error_code& error) {
  error.clear();
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) {
      error = std::error_code(errno, std::generic_category());
      return false;
    }
  }
  // EEXIST also stands for a file of that name: only a folder will do.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    error = std::error_code(errno, std::generic_category());
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  return true;
}

}  // namespace vorel::service
