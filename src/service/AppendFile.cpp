/*
 * Turns text into CSV fields and holds the descriptor that log lines are appended through. Open
 * has to succeed before WriteLine can reach a file. FFd is -1 while nothing is open, and Close and
 * WriteLine both test for that.
 */
#include "service/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vorel::service {

std::string CsvField(std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    // A quote inside the field is written twice, so a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

AppendFile::~AppendFile() {
  Close();
}

void AppendFile::Close() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
}

std::error_code AppendFile::Open(const std::filesystem::path& path, std::string_view header) {
  Close();
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return {errno, std::generic_category()};
  FFd = fd;
  struct stat info {};
  if (::fstat(FFd, &info) != 0) {
    // errno is taken before Close, because close() may overwrite it.
    const std::error_code error(errno, std::generic_category());
    Close();
    return error;
  }
  // The size tells a fresh file from one being continued, so reopening a log does not add a second
  // header.
  if (info.st_size == 0) return WriteLine(header);
  return {};
}

std::error_code AppendFile::WriteLine(std::string_view line) {
  if (FFd < 0) return {};
  std::string text(line);
  text += '\n';
  // One write() for the whole line: O_APPEND puts it at the end in one piece.
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t n = ::write(FFd, rest.data(), rest.size());
    // Interrupted before a byte was written: rest is unchanged, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {errno, std::generic_category()};
    if (n == 0) return std::make_error_code(std::errc::io_error);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace vorel::service
