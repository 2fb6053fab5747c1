#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorel::hw::lines {

struct GpioLineInfo {
  unsigned Offset = 0;
  std::string Name;      // "GPIO17"; empty when the chip names none
  std::string Consumer;  // who holds it; empty when free
  bool Used = false;
  bool Output = false;
};

struct GpioChipInfo {
  std::string Name;   // "gpiochip0"
  std::string Label;  // "pinctrl-bcm2711"
  std::vector<GpioLineInfo> Lines;
};

// Every GPIO chip and its lines, read through libgpiod. The chips are opened
// for their line information only: no line is requested or changed.
std::vector<GpioChipInfo> ListGpioChips();

// The chip names ("gpiochip0", ...) of the /dev/gpiochipN nodes in numeric
// order, from the directory listing alone: candidates for [gpio] chip=.
std::vector<std::string> GpioChipCandidates(const std::filesystem::path& dev = "/dev");

}  // namespace vorel::hw::lines
