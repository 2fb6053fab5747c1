#pragma once

#include <hamlib/rig.h>

#include <chrono>
#include <functional>
#include <string>

namespace vorel::hw::cat {

// rig_open with the numeric locale at "C" around it. Hamlib keeps the name
// setlocale returns, switches to "C" and back; glibc frees any name but "C"
// on that switch, so under a locale such as C.UTF-8 Hamlib would read freed
// memory.
int OpenRig(RIG* rig);

// Runs `open` (rig_init, rig_open and what goes with them) on a helper thread
// and waits for it at most `bound`: Hamlib connects to rigctld without a time
// limit of its own, and a host that is down holds the connect for minutes.
// The rig, or nothing with `reason` set (naming `device` when the helper
// cannot start); `late` when the bound passed first, and the helper then
// lets go itself of the rig it may still get. The helper holds
// HamlibCalls() while it runs.
RIG* OpenWithin(std::chrono::milliseconds bound, const std::string& device,
                std::function<RIG*(std::string& reason)> open, std::string& reason, bool& late);

}  // namespace vorel::hw::cat
