#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace vorel::hw::lines {

// The few libgpiod calls the GPIO lines rest on, so a recorder can stand in
// where no GPIO chip exists. Results are 0 or the errno the call failed with.
class IGpioChip {
 public:
  virtual ~IGpioChip() = default;
  // Opens the chip by name ("gpiochip0"), /dev path, label or number.
  [[nodiscard]] virtual int Open(const std::string& chip) = 0;
  // Requests the lines as outputs for consumer, each at its value in the same
  // request, so no line shows another level first. Values are logical: with
  // activeLow the kernel drives 0 as the high level.
  [[nodiscard]] virtual int RequestOutputs(std::span<const unsigned> offsets, std::span<const int> values,
                                           bool activeLow, const char* consumer) = 0;
  // Sets the logical value of the index-th requested line.
  virtual int SetValue(std::size_t index, int value) noexcept = 0;
  // Reads the logical value of the index-th requested line as the kernel holds it.
  virtual int GetValue(std::size_t index, int& value) noexcept = 0;
  // Lets the lines and the chip go; harmless when nothing is held.
  virtual void Release() noexcept = 0;
};

}  // namespace vorel::hw::lines
