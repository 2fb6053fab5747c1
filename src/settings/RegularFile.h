#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <vector>

namespace vorel::settings {

// What stood at a settings file's path when it was read. Only a regular file
// is read: a FIFO would hang the program, a serial device would be keyed by
// the open, and a folder or device saved over would be lost.
enum class FileState : std::uint8_t {
  Missing,     // nothing there: the defaults, and a save creates the file
  Read,        // a regular file, or a link to one: its bytes were read
  NeverSaved,  // /dev/null, usually through a link: the defaults, and saves write nothing
  Refused,     // anything else, or a file that could not be read: the defaults, and never saved over
};

struct FileRead {
  FileState State = FileState::Missing;
  std::vector<std::uint8_t> Bytes{};  // the first bytes of the file, at most the limit asked for
  std::string Reason{};               // when Refused: "PATH is a FIFO, not a regular file"
};

// Reads at most maxBytes of the file at path, following links, without ever
// blocking: a device or FIFO is told by stat before any open, and the open is
// non-blocking and checked again with fstat. With refuseLarger, a file of more
// than maxBytes is Refused instead of cut.
FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, bool refuseLarger);

// True for /dev/null, the mark of a settings file that is never to be saved.
bool IsDevNull(const struct stat& st);

// The reasons a settings file is not saved that the system has no errno for.
enum class FileError {
  NotRegularFile = 1,  // a FIFO, device or folder stands where the file would be written
  KeptUnread,          // the file was refused when read: saving defaults over it would lose it
};
const std::error_category& FileErrorCategory();
std::error_code make_error_code(FileError error);

}  // namespace vorel::settings

template <>
struct std::is_error_code_enum<vorel::settings::FileError> : std::true_type {};
