#include "settings/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace vorel::settings {

namespace fs = std::filesystem;

namespace {

// The temporary file beside the target: removed again unless it was renamed.
class TempFile {
 public:
  TempFile(const fs::path& target, mode_t mode)
      : FPath(target.string() + ".tmp-" + std::to_string(::getpid())), FFd(Create(mode)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FRenamed) ::unlink(FPath.c_str());
  }

  bool IsOpen() const { return FFd >= 0; }
  int Fd() const { return FFd; }
  bool Close() { return ::close(std::exchange(FFd, -1)) == 0; }
  bool RenameTo(const fs::path& target) {
    FRenamed = ::rename(FPath.c_str(), target.c_str()) == 0;
    return FRenamed;
  }

 private:
  int Create(mode_t mode) const {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int fd = ::open(FPath.c_str(), flags, mode);
    // Only a dead process with our pid can have left this name behind.
    if (fd < 0 && errno == EEXIST && ::unlink(FPath.c_str()) == 0) fd = ::open(FPath.c_str(), flags, mode);
    return fd;
  }

  std::string FPath;
  int FFd;
  bool FRenamed = false;
};

bool WriteAll(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data = data.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// The rename is only durable once the folder's entry is on disk too.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> data, std::error_code& error) {
  error.clear();
  fs::path target = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    target = fs::canonical(path, error);
    if (error) return false;
  }

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && (old.st_mode & S_IWUSR) == 0) {
    // Root could rename over it anyway; a write-protected file is meant to stay.
    error = std::make_error_code(std::errc::permission_denied);
    return false;
  }

  const auto fail = [&error] {
    error = std::error_code(errno, std::generic_category());
    return false;
  };
  const mode_t mode = exists ? old.st_mode & 07777 : 0666;  // a new file gets the umask's default
  TempFile temp(target, mode);
  if (!temp.IsOpen()) return fail();
  if (exists && ::fchmod(temp.Fd(), mode) != 0) return fail();
  if (!WriteAll(temp.Fd(), data) || ::fsync(temp.Fd()) != 0 || !temp.Close()) return fail();
  if (!temp.RenameTo(target)) return fail();
  SyncFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
  return true;
}

}  // namespace vorel::settings
