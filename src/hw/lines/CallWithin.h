#pragma once

#include <chrono>
#include <functional>

namespace vorel::hw::lines {

// Runs a system call that may sleep until another program lets go of a
// device (PPCLAIM), and interrupts it once `bound` has passed, on the calling
// thread whatever signals that thread blocks. `call` returns 0 or an errno; an
// interrupted call comes back as EINTR. The thread's signal mask and the
// process's handler of the wake signal are as they were afterwards.
int CallWithin(std::chrono::nanoseconds bound, const std::function<int()>& call) noexcept;

}  // namespace vorel::hw::lines
