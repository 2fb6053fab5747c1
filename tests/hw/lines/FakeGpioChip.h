#pragma once

// A recorder in place of libgpiod: what GpioLines asked of the chip, in order,
// with failures that can be injected per call.

#include <string>
#include <vector>

#include "hw/lines/IGpioChip.h"

namespace vorel::testing {

struct GpioBench {
  std::vector<std::string>
      Log;            // "open gpiochip0", "request 17=0 27=0 active-low vorel", "set 1=1", "release"
  int OpenError = 0;  // errno the next calls fail with; 0: they work
  int RequestError = 0;
  int SetError = 0;
  int GetError = 0;
  std::vector<int> Levels;  // the logical value of each requested line
};

class FakeGpioChip final : public hw::lines::IGpioChip {
 public:
  explicit FakeGpioChip(GpioBench& bench) : FBench(bench) {}
  int Open(const std::string& chip) override {
    FBench.Log.push_back("open " + chip);
    return FBench.OpenError;
  }
  int RequestOutputs(std::span<const unsigned> offsets, std::span<const int> values, bool activeLow,
                     const char* consumer) override {
    std::string entry = "request";
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      entry += ' ';
      entry += std::to_string(offsets[i]);
      entry += '=';
      entry += std::to_string(values[i]);
    }
    FBench.Log.push_back(entry + (activeLow ? " active-low " : " active-high ") + consumer);
    if (FBench.RequestError == 0) FBench.Levels.assign(values.begin(), values.end());
    return FBench.RequestError;
  }
  int SetValue(std::size_t index, int value) noexcept override {
    FBench.Log.push_back("set " + std::to_string(index) + "=" + std::to_string(value));
    if (FBench.SetError != 0) return FBench.SetError;
    FBench.Levels.at(index) = value;
    return 0;
  }
  int GetValue(std::size_t index, int& value) noexcept override {
    FBench.Log.push_back("get " + std::to_string(index));
    if (FBench.GetError != 0) return FBench.GetError;
    value = FBench.Levels.at(index);
    return 0;
  }
  void Release() noexcept override { FBench.Log.push_back("release"); }

 private:
  GpioBench& FBench;
};

}  // namespace vorel::testing
