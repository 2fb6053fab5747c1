#pragma once

// The clock's health as a test sets it: synchronised within 1 ms unless told
// otherwise, so windows and commands that ask only when it is not stay quiet.

#include "hw/ClockHealth.h"

namespace vorel::testing {

class FakeClockHealth final : public hw::IClockHealth {
 public:
  hw::ClockHealthState State{.Known = true, .Synchronised = true, .EstimatedErrorUs = 1'000, .MaxErrorUs = 20'000};
  int Reads = 0;

  hw::ClockHealthState Read() override {
    ++Reads;
    return State;
  }
  void SetSynchronised(bool synchronised) { State.Synchronised = synchronised; }
};

}  // namespace vorel::testing
