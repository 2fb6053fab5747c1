#pragma once

#include <cstdint>

#include "engine/TransmissionState.h"

namespace vorel::runtime {

// The transmission state as the window reads and writes it, on the showing
// thread, beside the engine's own on the keying thread. The engine's state
// arrives as snapshots, in order; the few fields the window writes itself
// (WindowFields) go to the engine with the next command, and a snapshot
// taken before that command does not undo them.
class StateMirror {
 public:
  // The fields the window changed since it last saw or sent them.
  struct Edits {
    engine::TransmissionState Values;
    std::uint32_t Changed = 0;  // one bit per window field
    void ApplyTo(engine::TransmissionState& state) const;
  };

  engine::TransmissionState& View() { return FView; }
  const engine::TransmissionState& View() const { return FView; }
  // Takes the window's changes for the next command: from now on they count as sent.
  Edits TakeEdits();
  // The engine's state as a snapshot showed it; window fields changed and not
  // yet sent keep the window's value.
  void Apply(const engine::TransmissionState& snapshot);

 private:
  engine::TransmissionState FView;
  engine::TransmissionState FBase;  // the window fields as the window last saw or sent them
};

}  // namespace vorel::runtime
