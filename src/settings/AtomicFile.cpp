#include "settings/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <random>
#include <string>
#include <utility>

#include "settings/RegularFile.h"

namespace vorel::settings {

namespace fs = std::filesystem;

namespace {

// ".VOREL.SET.save-1234-" for VOREL.SET and process 1234: hidden, named after
// the file it replaces and the process that writes it, so a later save can
// tell a left-over of a killed save from the work of a save still running.
std::string TempPrefix(const fs::path& target) {
  std::string prefix(".");
  prefix += target.filename().string();
  prefix += ".save-";
  return prefix;
}

// The process of a temporary file's name, or 0 when the name is none of ours.
pid_t WriterOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc{} || end == name.data() + name.size() || *end != '-' || pid <= 0) return 0;
  return pid;
}

// A process of this pid no longer exists. This process's own temporary files
// are never left-overs: another thread of it may be saving right now.
bool IsGone(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporary files of this target left by saves that were killed
// before their rename; those of live processes are kept. A left-over that
// cannot be removed is no reason to fail the save, so failures are not reported.
void RemoveLeftovers(const fs::path& folder, const fs::path& target) {
  const std::string prefix = TempPrefix(target);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t writer = WriterOf(entry->d_name, prefix);
    if (writer == 0 || !IsGone(writer)) continue;
    struct stat st {};
    // Only a regular file of ours: never follow a link planted under our name.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// The temporary file beside the target: removed again unless it was renamed.
class TempFile {
 public:
  TempFile(const fs::path& folder, const fs::path& target, mode_t mode) {
    const std::string stem = (folder / (TempPrefix(target) + std::to_string(::getpid()) + "-")).string();
    // A random tail, so no other program can foresee the name; a name taken
    // already (EEXIST) draws another.
    std::random_device random;
    for (int attempt = 0; attempt < 16 && FFd < 0; ++attempt) {
      FPath = stem + std::to_string(random() % 1'000'000);
      FFd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (FFd < 0 && errno != EEXIST) break;
    }
    FCreated = FFd >= 0;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (FFd >= 0) ::close(FFd);
    if (FCreated && !FRenamed) ::unlink(FPath.c_str());
  }

  bool IsOpen() const { return FFd >= 0; }
  int Fd() const { return FFd; }
  bool Close() { return ::close(std::exchange(FFd, -1)) == 0; }
  bool RenameTo(const fs::path& target) {
    FRenamed = ::rename(FPath.c_str(), target.c_str()) == 0;
    return FRenamed;
  }

 private:
  std::string FPath;
  int FFd = -1;
  bool FCreated = false;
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
  // A link to /dev/null says "never save": it stays, and nothing is written.
  if (exists && IsDevNull(old)) return true;
  if (exists && !S_ISREG(old.st_mode)) {
    error = FileError::NotRegularFile;
    return false;
  }
  if (exists && (old.st_mode & S_IWUSR) == 0) {
    // Root could rename over it anyway; a write-protected file is meant to stay.
    error = std::make_error_code(std::errc::permission_denied);
    return false;
  }

  const auto fail = [&error] {
    error = std::error_code(errno, std::generic_category());
    return false;
  };
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  RemoveLeftovers(folder, target);
  const mode_t mode = exists ? old.st_mode & 07777 : 0666;  // a new file gets the umask's default
  TempFile temp(folder, target, mode);
  if (!temp.IsOpen()) return fail();
  if (exists && ::fchmod(temp.Fd(), mode) != 0) return fail();
  if (!WriteAll(temp.Fd(), data) || ::fsync(temp.Fd()) != 0 || !temp.Close()) return fail();
  if (!temp.RenameTo(target)) return fail();
  SyncFolder(folder);
  return true;
}

}  // namespace vorel::settings
