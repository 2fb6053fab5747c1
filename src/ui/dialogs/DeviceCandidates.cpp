/*
 * Lists possible serial and parallel device paths from directory names alone. Both public
 * functions use Numbered, which filters and sorts the names that Names has read; the serial one
 * puts the by-id links in front. An adapter may therefore appear twice, as link and as node.
 */
#include "ui/dialogs/DeviceCandidates.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <system_error>
#include <utility>

namespace vorel::ui {

namespace fs = std::filesystem;

namespace {

// Errors do not throw: a missing directory gives an empty list, and a failure on the way ends the
// listing with the names read so far.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// dir/<prefix><number> for each prefix in turn, numbers in ascending order.
std::vector<std::string> Numbered(const fs::path& dir, std::initializer_list<std::string_view> prefixes) {
  const std::vector<std::string> names = Names(dir);
  std::vector<std::string> found;
  for (std::string_view prefix : prefixes) {
    std::vector<std::pair<unsigned long, std::string>> numbered;
    for (const std::string& name : names) {
      const std::string_view view(name);
      // Only digits may follow the prefix, so "ttyS" alone and "ttySAC0" are passed over. At most
      // six of them keeps std::stoul within range.
      if (!view.starts_with(prefix) || !AllDigits(view.substr(prefix.size())) ||
          view.size() - prefix.size() > 6)
        continue;
      // The number leads the pair, so ttyS2 sorts before ttyS10.
      numbered.emplace_back(std::stoul(name.substr(prefix.size())), name);
    }
    std::sort(numbered.begin(), numbered.end());
    for (const auto& [number, name] : numbered) found.push_back((dir / name).string());
  }
  return found;
}

}  // namespace

std::vector<std::string> SerialDeviceCandidates(const fs::path& dev) {
  const fs::path byId = dev / "serial" / "by-id";
  std::vector<std::string> links = Names(byId);
  // A directory is read in no particular order.
  std::sort(links.begin(), links.end());
  std::vector<std::string> found;
  for (const std::string& link : links) found.push_back((byId / link).string());
  for (std::string& node : Numbered(dev, {"ttyUSB", "ttyACM", "ttyS"})) found.push_back(std::move(node));
  return found;
}

std::vector<std::string> ParallelDeviceCandidates(const fs::path& dev) {
  return Numbered(dev, {"parport"});
}

}  // namespace vorel::ui
