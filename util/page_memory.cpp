/*
 * Handles ownership of the block, whichever way it was allocated. A block moved from is left null
 * and zero, and mapped_ moves along because Release may need it to choose how to free.
 */
#include "util/page_memory.h"

#include <cstring>
#include <utility>

namespace quorvel {

PageMemory::~PageMemory() { Release(); }

PageMemory::PageMemory(PageMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void PageMemory::Grow(std::size_t capacity, std::size_t keep) {
  if (capacity <= capacity_) {
    return;
  }
  // Allocated before anything changes, so a std::bad_alloc leaves the old block intact.
  PageMemory larger(capacity);
  std::memcpy(larger.data_, data_, keep);
  *this = std::move(larger);
}

}  // namespace quorvel
