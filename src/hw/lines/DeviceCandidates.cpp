/*
 * Builds lists of serial and parallel device paths from directory names alone, without opening a
 * device. Serial by-id links come first, then the numbered nodes by prefix, less those that sysfs
 * shows to have no UART. A directory that cannot be read adds nothing and raises no error.
 */
#include "hw/lines/DeviceCandidates.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace vorel::hw::lines {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SortedNames(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms do not throw; a failure midway ends the loop and keeps the names read so
  // far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The number after prefix when the rest of name is digits only.
bool NumberAfter(std::string_view name, std::string_view prefix, unsigned long& number) {
  // At least one digit and at most six, so number stays below 1000000 and cannot overflow.
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 6)
    return false;
  number = 0;
  for (const char c : name.substr(prefix.size())) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    number = number * 10 + static_cast<unsigned long>(c - '0');
  }
  return true;
}

std::vector<std::string> Numbered(const fs::path& dir, std::string_view prefix) {
  std::vector<std::pair<unsigned long, std::string>> found;
  for (std::string& name : SortedNames(dir)) {
    unsigned long number = 0;
    if (NumberAfter(name, prefix, number)) found.emplace_back(number, std::move(name));
  }
  // Pairs compare by number first, which puts ttyUSB2 before ttyUSB10; sorted as text they would
  // be the other way round.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (const auto& entry : found) paths.push_back((dir / entry.second).string());
  return paths;
}

}  // namespace

bool NoUartBehind(const std::string& path, const fs::path& sysTty) {
  std::error_code ec;
  // Symbolic links are followed, so a link to a ttyS node is looked up under the node's own name.
  const fs::path real = fs::weakly_canonical(path, ec);
  const std::string name = (ec ? fs::path(path) : real).filename().string();
  if (!name.starts_with("ttyS")) return false;
  std::ifstream type(sysTty / name / "type");
  int portType = -1;
  // A type that is missing or does not parse gives false, so a device is left out only on a clear
  // 0.
  return type >> portType && portType == 0;
}

std::vector<std::string> SerialDeviceCandidates(const fs::path& dev, const fs::path& sysTty) {
  std::vector<std::string> found;
  for (const std::string& link : SortedNames(dev / "serial" / "by-id"))
    found.push_back((dev / "serial" / "by-id" / link).string());
  for (const std::string_view prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    for (std::string& node : Numbered(dev, prefix))
      if (!NoUartBehind(node, sysTty)) found.push_back(std::move(node));
  }
  return found;
}

std::vector<std::string> ParallelDeviceCandidates(const fs::path& dev) {
  return Numbered(dev, "parport");
}

}  // namespace vorel::hw::lines
