#pragma once

#include "engine/IEngineHost.h"

namespace vorel::runtime {

// What a runtime tells whoever shows it: the engine's events and the caption clock.
class IRuntimeEvents : public engine::IEngineEvents {
 public:
  // Just after each 100 ms mark while the caption clock runs.
  virtual void CaptionClockTick() = 0;
};

}  // namespace vorel::runtime
