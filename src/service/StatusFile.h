#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "service/RunStatus.h"

namespace vorel::service {

inline constexpr const char* StatusFileName = "status.json";

// The environment variables that place the status file.
struct RuntimeEnvironment {
  std::string RuntimeDirectory;  // $RUNTIME_DIRECTORY: systemd's RuntimeDirectory= of the unit
  std::string XdgRuntimeDir;     // $XDG_RUNTIME_DIR: the user's runtime folder
};
// The variables of this process.
RuntimeEnvironment CurrentRuntimeEnvironment();

// Where this process writes its status: $RUNTIME_DIRECTORY/status.json under
// systemd, else $XDG_RUNTIME_DIR/vorel/status.json; nothing when neither is
// set (there is no private, per-boot folder to write to then). Relative
// values count as unset. systemd may give several folders separated by ':';
// the first is used.
std::optional<std::filesystem::path> StatusFilePath(const RuntimeEnvironment& env);
// Where `vorel-cli status` looks, in this order: for an instance NAME of
// vorel-beacon@.service only /run/vorel-NAME/status.json; else this user's
// own file (StatusFilePath), then vorel-beacon.service's /run/vorel/status.json.
std::vector<std::filesystem::path> StatusFileCandidates(const RuntimeEnvironment& env,
                                                        std::string_view instance);
// True when a process of that pid exists, also one of another user (the
// service's dynamic user), which kill(pid, 0) refuses with EPERM.
bool ProcessExists(std::int64_t pid);

// The status as JSON: pid, updated (UTC), then the fields of RunStatus;
// absent optionals are null.
std::string StatusJson(const StatusRecord& record);
// Reads what StatusJson writes; a missing field reads as its default.
// Nothing, with the reason in error, when text is no status file.
std::optional<StatusRecord> ParseStatusJson(std::string_view text, std::string& error);

// The status file of one running transmission. It is replaced atomically
// (temporary file and rename in the same folder), so a reader sees the old
// or the new content, never a part. Update is meant for every tick and
// writes at most once a second; Write at once (a new state worth showing
// now). The file holds this process's pid, so a reader can tell a file left
// by a process that died.
class StatusFile {
 public:
  using Clock = std::chrono::steady_clock;

  explicit StatusFile(std::filesystem::path path);
  StatusFile(const StatusFile&) = delete;
  StatusFile& operator=(const StatusFile&) = delete;

  const std::filesystem::path& Path() const { return FPath; }

  // Writes when a second has passed on now since the last write (or none was made).
  [[nodiscard]] std::error_code Update(const RunStatus& status, Clock::time_point now);
  // Writes now; creates the folder (mode 0700) when it is missing.
  [[nodiscard]] std::error_code Write(const RunStatus& status, Clock::time_point now);
  // At a clean end: the file goes, so `status` says nothing runs. Missing is no error.
  [[nodiscard]] std::error_code Remove();

 private:
  std::filesystem::path FPath;
  std::optional<Clock::time_point> FLastWrite;
};

}  // namespace vorel::service
