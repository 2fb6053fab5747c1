#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::core {

// A length-counted text with a fixed capacity, like the program's stored
// texts: assigning a longer text keeps only the first Capacity characters.
template <std::size_t Capacity>
class BoundedText {
  static_assert(Capacity > 0 && Capacity <= 255, "one length byte");

 public:
  constexpr BoundedText() = default;
  constexpr BoundedText(std::string_view text) { Assign(text); }  // NOLINT: texts convert freely

  constexpr void Assign(std::string_view text) {
    FLength = static_cast<std::uint8_t>(text.size() < Capacity ? text.size() : Capacity);
    for (std::size_t i = 0; i < FLength; ++i) FChars[i] = text[i];
  }
  constexpr BoundedText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  // Appends what fits; the rest is cut.
  constexpr void Append(std::string_view text) {
    std::size_t n = FLength;
    for (char c : text) {
      if (n == Capacity) break;
      FChars[n++] = c;
    }
    FLength = static_cast<std::uint8_t>(n);
  }

  static constexpr std::size_t MaxLength() { return Capacity; }
  constexpr std::size_t Length() const { return FLength; }
  constexpr bool Empty() const { return FLength == 0; }
  constexpr std::string_view View() const { return {FChars.data(), FLength}; }
  std::string Str() const { return std::string(View()); }
  // 1-based, as the texts are indexed throughout the program; 0 outside the text.
  constexpr char At(std::size_t index1) const {
    return index1 >= 1 && index1 <= FLength ? FChars[index1 - 1] : '\0';
  }
  // Removes the first character (an empty text stays empty).
  constexpr void DropFirst() {
    if (FLength == 0) return;
    for (std::size_t i = 1; i < FLength; ++i) FChars[i - 1] = FChars[i];
    --FLength;
  }

  friend constexpr bool operator==(const BoundedText& a, const BoundedText& b) {
    return a.View() == b.View();
  }
  friend constexpr bool operator==(const BoundedText& a, std::string_view b) { return a.View() == b; }

 private:
  std::array<char, Capacity> FChars{};
  std::uint8_t FLength = 0;
};

using Text70 = BoundedText<70>;    // transmitted texts
using Text10 = BoundedText<10>;    // a Morse pattern, HH:MM:SS texts
using Text6 = BoundedText<6>;      // the HHMMSS start time
using Text16 = BoundedText<16>;    // version texts
using Text255 = BoundedText<255>;  // every other text

}  // namespace vorel::core
