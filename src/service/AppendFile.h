#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace vorel::service {

// A CSV field as RFC 4180 wants it: quoted, with quotes doubled, when it
// holds a comma, a quote, a line break or spaces at either end; else as it is.
std::string CsvField(std::string_view text);

// A log file that only grows: opened for appending (never truncated), one
// write per line, so each line reaches the file whole when the call returns
// (and lines of two writers never mix). A new or empty file gets the header first.
class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  // Opens (creating, mode 0644 less the umask) and writes header, a line
  // without its newline, when the file is empty.
  [[nodiscard]] std::error_code Open(const std::filesystem::path& path, std::string_view header);
  bool IsOpen() const { return FFd >= 0; }
  // Appends line and a newline; does nothing when no file is open.
  [[nodiscard]] std::error_code WriteLine(std::string_view line);
  void Close();

 private:
  int FFd = -1;
};

}  // namespace vorel::service
