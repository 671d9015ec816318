#include "util/page_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

namespace quorvel {
namespace {

// Every byte of the room can be written and read back, after a move too: on
// either side of the size that maps room of its own, on a huge page boundary
// and with a tail behind it.
TEST(PageMemory, HoldsEveryByteItPromisesAndMoves) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  for (const std::size_t capacity :
       {std::size_t{0}, std::size_t{1}, kMiB - 1, kMiB, 2 * kMiB, 3 * kMiB + 5}) {
    PageMemory memory(capacity);
    ASSERT_EQ(memory.capacity(), capacity);
    ASSERT_NE(memory.data(), nullptr) << capacity;
    for (std::size_t i = 0; i < capacity; ++i) {
      memory.data()[i] = static_cast<char>(i % 251);
    }
    PageMemory moved(std::move(memory));
    EXPECT_EQ(memory.data(), nullptr);
    EXPECT_EQ(memory.capacity(), 0u);
    PageMemory assigned(1);
    assigned = std::move(moved);
    ASSERT_EQ(assigned.capacity(), capacity);
    bool same = true;
    for (std::size_t i = 0; i < capacity; ++i) {
      same = same && assigned.data()[i] == static_cast<char>(i % 251);
    }
    EXPECT_TRUE(same) << capacity;
  }
}

}  // namespace
}  // namespace quorvel
