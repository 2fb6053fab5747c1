#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace vorel::hw::audio {

// A fixed ring from one producer to one consumer, without locks or
// allocations on either side, for a real-time thread (the audio callback)
// that must never wait for the thread that feeds it. Callers that produce
// from several threads take turns under a lock of their own.
template <typename T, std::size_t N>
class SpscQueue {
 public:
  // Producer: false when the ring is full.
  bool Push(const T& value) noexcept {
    const std::size_t tail = FTail.load(std::memory_order_relaxed);
    if (tail - FHead.load(std::memory_order_acquire) >= N) return false;
    FRing[tail % N] = value;
    FTail.store(tail + 1, std::memory_order_release);
    return true;
  }
  // Consumer: the oldest value, left in the ring.
  std::optional<T> Front() const noexcept {
    const std::size_t head = FHead.load(std::memory_order_relaxed);
    if (head == FTail.load(std::memory_order_acquire)) return std::nullopt;
    return FRing[head % N];
  }
  // Consumer: drops the oldest value; the ring must not be empty.
  void Pop() noexcept { FHead.store(FHead.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
  // Either side: nothing waiting at this moment.
  bool Empty() const noexcept {
    return FHead.load(std::memory_order_acquire) == FTail.load(std::memory_order_acquire);
  }
  // Only while neither side runs (before a stream starts).
  void Clear() noexcept { FHead.store(0), FTail.store(0); }

 private:
  std::array<T, N> FRing{};
  std::atomic<std::size_t> FHead{0};  // next to read: the consumer's
  std::atomic<std::size_t> FTail{0};  // next to write: the producer's
};

}  // namespace vorel::hw::audio
