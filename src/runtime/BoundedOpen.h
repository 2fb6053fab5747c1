#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "hw/IOutput.h"

namespace vorel::runtime {

// Opens an output on a thread of its own and waits for it at most `bound`,
// so that a sound server or a rig that never answers cannot hold the thread
// that keys. An opening that outlasts the bound fails and the output is
// taken away (output becomes null): its thread closes it once the opening
// returns, and lets it go.
struct BoundedOpening {
  bool Opened = false;
  std::string FailureReason;  // the output's own, or that it did not answer in time
};
BoundedOpening OpenWithin(std::unique_ptr<hw::IOutput>& output, std::chrono::milliseconds bound);

}  // namespace vorel::runtime
