#pragma once

#include <cstdint>
#include <optional>

namespace vorel::engine {

// The instant the engine's step under way on the calling thread stands for,
// on the clock's tick counter: a tick's mark + guard (also of a mark a late
// tick makes up), a deadline's own instant. None outside a step. An output
// that measures its switches against their instants (the edge log) asks it
// from inside the switch, on the keying thread that makes it.
std::optional<std::uint32_t> ServedTickMs() noexcept;

// Sets the served instant while it lives, then puts back the one before (a
// look-ahead copy steps inside the live engine's thread too).
class ServingScope {
 public:
  explicit ServingScope(std::uint32_t tickMs) noexcept;
  ServingScope(const ServingScope&) = delete;
  ServingScope& operator=(const ServingScope&) = delete;
  ~ServingScope();

 private:
  std::optional<std::uint32_t> FBefore;
};

}  // namespace vorel::engine
