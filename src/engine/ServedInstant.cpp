#include "engine/ServedInstant.h"

namespace vorel::engine {

namespace {
// One per thread: each keying thread (and each test's) steps its own engine.
thread_local std::optional<std::uint32_t> Served;
}  // namespace

std::optional<std::uint32_t> ServedTickMs() noexcept { return Served; }

ServingScope::ServingScope(std::uint32_t tickMs) noexcept : FBefore(Served) { Served = tickMs; }

ServingScope::~ServingScope() { Served = FBefore; }

}  // namespace vorel::engine
