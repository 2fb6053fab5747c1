#pragma once

#include <hamlib/rig.h>

namespace vorel::hw::cat {

// rig_open with the numeric locale at "C" around it. Hamlib keeps the name
// setlocale returns, switches to "C" and back; glibc frees any name but "C"
// on that switch, so under a locale such as C.UTF-8 Hamlib would read freed
// memory.
int OpenRig(RIG* rig);

}  // namespace vorel::hw::cat
