#include <utility>

#include "util/page_memory.h"

namespace quorvel {

// WebAssembly has one linear memory and no huge pages: a block is heap
// memory, not written before it is handed out.
PageMemory::PageMemory(std::size_t capacity)
    : data_(new char[capacity == 0 ? 1 : capacity]), capacity_(capacity) {}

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

void PageMemory::Release() {
  delete[] data_;
  data_ = nullptr;
  capacity_ = 0;
}

}  // namespace quorvel
