#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "hw/audio/SpscQueue.h"

namespace vorel::hw::audio {
namespace {

TEST(SpscQueue, KeepsTheOrderAndRefusesWhenFull) {
  SpscQueue<int, 4> queue;
  EXPECT_TRUE(queue.Empty());
  EXPECT_FALSE(queue.Front());
  for (int round = 0; round < 3; ++round) {  // around the ring and back
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.Push(round * 10 + i));
    EXPECT_FALSE(queue.Push(99)) << "full";
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(queue.Front());
      EXPECT_EQ(*queue.Front(), round * 10 + i);
      queue.Pop();
    }
    EXPECT_TRUE(queue.Empty());
  }
}

// One thread pushes, another takes, as the keying and the audio callback do:
// every value arrives once, in order, whole.
TEST(SpscQueue, HandsEveryValueOverBetweenTwoThreadsInOrder) {
  struct Pair {
    std::uint64_t A;
    std::uint64_t B;  // always ~A: a torn value shows
  };
  SpscQueue<Pair, 16> queue;
  constexpr std::uint64_t Count = 200'000;
  std::thread producer([&] {
    for (std::uint64_t i = 0; i < Count;)
      if (queue.Push({i, ~i})) ++i;
  });
  std::uint64_t next = 0;
  bool whole = true;
  while (next < Count) {
    if (const auto value = queue.Front()) {
      whole = whole && value->A == next && value->B == ~next;
      queue.Pop();
      ++next;
    }
  }
  producer.join();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(queue.Empty());
}

}  // namespace
}  // namespace vorel::hw::audio
