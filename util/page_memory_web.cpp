#include "util/page_memory.h"

namespace quorvel {

// WebAssembly has one linear memory and no huge pages: a block is heap
// memory, not written before it is handed out.
PageMemory::PageMemory(std::size_t capacity)
    : data_(new char[capacity == 0 ? 1 : capacity]), capacity_(capacity) {}

void PageMemory::Release() {
  delete[] data_;
  data_ = nullptr;
  capacity_ = 0;
}

}  // namespace quorvel
