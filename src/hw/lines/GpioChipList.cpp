/*
 * Describes GPIO chips in two independent ways. One walks them through libgpiod, opening each chip
 * and copying out its line details; the other picks chip names out of a directory and opens none.
 * Either gives an empty list when its source cannot be read at all.
 */
#include "hw/lines/GpioChipList.h"

#include <gpiod.h>

#include <algorithm>
#include <cstdlib>

namespace vorel::hw::lines {

namespace {

std::string Text(const char* text) {
  // A std::string must not be built from a null pointer, which libgpiod returns for an unnamed or
  // unclaimed line.
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

std::vector<GpioChipInfo> ListGpioChips() {
  std::vector<GpioChipInfo> chips;
  gpiod_chip_iter* iter = gpiod_chip_iter_new();
  if (iter == nullptr) return chips;  // no /dev to look at: no chips to list
  gpiod_chip* chip = nullptr;
  // Each step closes the previous chip, so info holds copies of the strings and no pointers into
  // the chip.
  gpiod_foreach_chip(iter, chip) {
    GpioChipInfo info{
        .Name = Text(gpiod_chip_name(chip)), .Label = Text(gpiod_chip_label(chip)), .Lines = {}};
    const unsigned count = gpiod_chip_num_lines(chip);
    for (unsigned offset = 0; offset < count; ++offset) {
      gpiod_line* line = gpiod_chip_get_line(chip, offset);
      if (line == nullptr) continue;
      info.Lines.push_back({.Offset = offset,
                            .Name = Text(gpiod_line_name(line)),
                            .Consumer = Text(gpiod_line_consumer(line)),
                            .Used = gpiod_line_is_used(line),
                            .Output = gpiod_line_direction(line) == GPIOD_LINE_DIRECTION_OUTPUT});
    }
    chips.push_back(std::move(info));
  }
  gpiod_chip_iter_free(iter);
  return chips;
}

std::vector<std::string> GpioChipCandidates(const std::filesystem::path& dev) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dev, error)) {
    const std::string name = entry.path().filename().string();
    // The length test rejects a bare "gpiochip", for which all_of would be true on an empty range.
    if (name.size() > 8 && name.starts_with("gpiochip") &&
        std::all_of(name.begin() + 8, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Compares the digits after the prefix as numbers, so gpiochip2 comes before gpiochip10.
    return std::strtoul(a.c_str() + 8, nullptr, 10) < std::strtoul(b.c_str() + 8, nullptr, 10);
  });
  return names;
}

}  // namespace vorel::hw::lines
