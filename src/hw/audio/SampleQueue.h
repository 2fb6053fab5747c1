#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vorel::hw::audio {

// The generator's ramps and frequency steps in the order of their samples:
// a ring that allocates only when it has to grow. The sound card's callback
// holds the few of the next half second, within the room reserved at the
// start, so it never allocates; a WAV file's renderer, given a whole
// transmission at once, grows it as it needs. Taking from or putting near
// either end is cheap, as in a deque, but without a deque's blocks, each an
// allocation as it comes and goes.
template <typename T>
class SampleQueue {
 public:
  explicit SampleQueue(std::size_t room = 64) : FRing(std::max<std::size_t>(room, 1)) {}

  std::size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  T& operator[](std::size_t i) { return FRing[(FHead + i) % FRing.size()]; }
  const T& operator[](std::size_t i) const { return FRing[(FHead + i) % FRing.size()]; }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }

  void push_back(const T& value) { insert(FCount, value); }
  void pop_front() { erase(0); }

  // Before the element at i (at the end for i = size()), moving the shorter side.
  void insert(std::size_t i, const T& value) {
    if (FCount == FRing.size()) Grow();
    if (i < FCount - i) {
      FHead = (FHead + FRing.size() - 1) % FRing.size();
      for (std::size_t k = 0; k < i; ++k) (*this)[k] = (*this)[k + 1];
    } else {
      for (std::size_t k = FCount; k > i; --k) (*this)[k] = (*this)[k - 1];
    }
    ++FCount;
    (*this)[i] = value;
  }

  // The element at i, closing the gap from the shorter side.
  void erase(std::size_t i) {
    if (i < FCount - 1 - i) {
      for (std::size_t k = i; k > 0; --k) (*this)[k] = (*this)[k - 1];
      FHead = (FHead + 1) % FRing.size();
    } else {
      for (std::size_t k = i; k + 1 < FCount; ++k) (*this)[k] = (*this)[k + 1];
    }
    --FCount;
  }

 private:
  void Grow() {
    std::vector<T> bigger(FRing.size() * 2);
    for (std::size_t k = 0; k < FCount; ++k) bigger[k] = (*this)[k];
    FRing = std::move(bigger);
    FHead = 0;
  }

  std::vector<T> FRing;
  std::size_t FHead = 0;
  std::size_t FCount = 0;
};

}  // namespace vorel::hw::audio
