#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vorel::ui {

// Lines of the page window's text area; lines 0 and 12 always stay empty.
inline constexpr int HelpLineCount = 13;

// One help page: its topic number, window caption and lines 1 to 11.
struct HelpPage {
  std::uint8_t Topic;
  std::string_view Caption;
  std::array<std::string_view, HelpLineCount - 2> Lines;
};

// The page of a topic, or nullptr for a number that has none.
const HelpPage* FindHelpPage(std::uint8_t topic);

// Every page, in the order of the index.
const std::array<HelpPage, 24>& HelpPages();

}  // namespace vorel::ui
