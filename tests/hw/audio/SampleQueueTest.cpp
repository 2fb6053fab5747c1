// The generator's ring against std::deque as the reference, through every
// operation at both ends and in the middle, across its growth.

#include "hw/audio/SampleQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace vorel::hw::audio {
namespace {

TEST(SampleQueue, KeepsTheOrderADequeKeepsThroughInsertsErasesAndGrowth) {
  SampleQueue<int> ring(4);
  std::deque<int> reference;
  std::mt19937 random(29);
  for (int step = 0; step < 20'000; ++step) {
    const auto size = reference.size();
    const unsigned choice = random() % 8;
    // More puts than takes for the first half, then the other way: the ring grows and empties again.
    const bool put = step < 10'000 ? choice < 5 : choice < 3;
    if (put) {
      const std::size_t at = choice == 0 ? 0 : choice == 1 ? random() % (size + 1) : size;
      ring.insert(at, step);
      reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(at), step);
    } else if (size > 0) {
      const std::size_t at = choice == 3 ? random() % size : choice == 4 ? size - 1 : 0;
      ring.erase(at);
      reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(at));
    }
    ASSERT_EQ(ring.size(), reference.size()) << "step " << step;
    for (std::size_t i = 0; i < reference.size(); i += 1 + reference.size() / 16)
      ASSERT_EQ(ring[i], reference[i]) << "step " << step << " index " << i;
    if (!reference.empty()) {
      ASSERT_EQ(ring.front(), reference.front());
    }
  }
  while (!reference.empty()) {
    ring.pop_front();
    reference.pop_front();
  }
  EXPECT_TRUE(ring.empty());
}

}  // namespace
}  // namespace vorel::hw::audio
