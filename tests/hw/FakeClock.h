/*
 * Gives a test a clock and sleeper in one: a sleep returns at once, moves both times forward by
 * the same amount and is recorded, so code that waits can be checked without waiting.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "hw/IClock.h"
#include "hw/ISleeper.h"

namespace vorel::testing {

// A clock whose time moves only when something sleeps on it.
class FakeClock final : public hw::IClock, public hw::ISleeper {
 public:
  std::int32_t Now = 12 * 3600 * 1000;
  std::uint32_t Tick = 5000;
  std::vector<std::uint32_t> Sleeps;

  std::int32_t NowMs() override { return Now; }
  std::uint32_t TickMs() override { return Tick; }
  void SleepMs(std::uint32_t ms) override {
    Sleeps.push_back(ms);
    Tick += ms;
    // Now is not wrapped at 24 hours; it grows past 86,400,000.
    Now += static_cast<std::int32_t>(ms);
  }
  std::uint32_t Slept() const {
    std::uint32_t total = 0;
    for (std::uint32_t ms : Sleeps) total += ms;
    return total;
  }
};

}  // namespace vorel::testing
