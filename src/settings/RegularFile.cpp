#include "settings/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace vorel::settings {

namespace {

const char* KindText(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

std::string SizeText(std::size_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

FileRead Refuse(std::string reason) { return {.State = FileState::Refused, .Reason = std::move(reason)}; }

FileRead RefuseKind(const std::filesystem::path& path, const struct stat& st) {
  return Refuse(path.string() + " is " + KindText(st.st_mode) + ", not a regular file");
}

FileRead RefuseErrno(const std::filesystem::path& path, int error) {
  return Refuse(path.string() + " cannot be read: " + std::generic_category().message(error));
}

// Closes the descriptor on every way out.
struct Descriptor {
  int Fd;
  ~Descriptor() {
    if (Fd >= 0) ::close(Fd);
  }
};

}  // namespace

bool IsDevNull(const struct stat& st) {
  // Character device 1:3 wherever its node is.
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 3;
}

FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, bool refuseLarger) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // A link to nothing: its target may be on a disk not mounted now, and
      // a save must not create a file of defaults in its place.
      std::error_code ignored;
      return Refuse(path.string() + " is a link to " + std::filesystem::read_symlink(path, ignored).string() +
                    ", which does not exist");
    }
    if (error == ENOENT || error == ENOTDIR) return {};
    return RefuseErrno(path, error);
  }
  if (IsDevNull(st)) return {.State = FileState::NeverSaved};
  if (!S_ISREG(st.st_mode)) return RefuseKind(path, st);
  if (refuseLarger && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    return Refuse(path.string() + " is larger than " + SizeText(maxBytes));

  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.Fd < 0) return RefuseErrno(path, errno);
  // Something else may have been put in its place since the stat.
  if (::fstat(file.Fd, &st) != 0) return RefuseErrno(path, errno);
  if (!S_ISREG(st.st_mode)) return RefuseKind(path, st);

  FileRead read{.State = FileState::Read};
  // One byte more than the limit tells a file that is larger than its size
  // says (files under /proc report 0).
  const std::size_t wanted = refuseLarger ? maxBytes + 1 : maxBytes;
  read.Bytes.resize(wanted);
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(file.Fd, read.Bytes.data() + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return RefuseErrno(path, errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > maxBytes) return Refuse(path.string() + " is larger than " + SizeText(maxBytes));
  read.Bytes.resize(got);
  return read;
}

const std::error_category& FileErrorCategory() {
  class Category : public std::error_category {
   public:
    const char* name() const noexcept override { return "vorel settings file"; }
    std::string message(int code) const override {
      switch (static_cast<FileError>(code)) {
        case FileError::NotRegularFile:
          return "not a regular file, so it is not replaced";
        case FileError::KeptUnread:
          return "it was refused when it was read, so it is left as it is";
      }
      return "unknown error";
    }
  };
  static const Category category;
  return category;
}

std::error_code make_error_code(FileError error) { return {static_cast<int>(error), FileErrorCategory()}; }

}  // namespace vorel::settings
