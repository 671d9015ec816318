// Room for the large texts of a run (a page, its results table): memory that
// is not zero-filled first, taken in huge pages where the platform has them.
#pragma once

#include <cstddef>

namespace quorvel {

// A block of `capacity` bytes whose content is undefined until written. It
// owns its memory and can be moved, not copied. Natively a large block is
// mapped from the system on its own (page_memory_posix.cpp), asking for
// transparent huge pages on the part that fills them whole (and on a tail of
// 256 KiB or more), so that writing it costs a page fault for each 2 MiB
// rather than each 4 KiB; in the browser it comes from the heap
// (page_memory_web.cpp).
class PageMemory {
 public:
  PageMemory() = default;
  // Room for `capacity` bytes; throws std::bad_alloc when there is none.
  explicit PageMemory(std::size_t capacity);
  ~PageMemory();
  PageMemory(PageMemory&& other) noexcept;
  PageMemory& operator=(PageMemory&& other) noexcept;
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t capacity() const { return capacity_; }

  // Room for at least `capacity` bytes, the first `keep` of the block kept
  // (`keep` no more than the capacity before); nothing changes when there is
  // room enough already. Throws std::bad_alloc as the constructor does.
  void Grow(std::size_t capacity, std::size_t keep);

 private:
  void Release();

  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t mapped_ = 0;  // the length of the mapping; 0 for heap memory
};

}  // namespace quorvel
