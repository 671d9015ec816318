#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "util/page_memory.h"

namespace quorvel {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block comes from the heap: a mapping of its own would cost a
// system call and its own faults for what malloc has at hand.
constexpr std::size_t kMapFrom = std::size_t{1} << 20;
constexpr std::size_t kPage = 4096;
// A tail past the whole huge pages that is held in one more.
constexpr std::size_t kLongTail = kHugePage / 8;

}  // namespace

// The mapping is asked for one huge page more than needed, and the part in
// front of the first 2 MiB boundary and behind the last page needed is
// unmapped again: the block then starts on a boundary, and huge pages are
// asked for on the whole 2 MiB it holds. A tail of an eighth of a huge page or
// more is rounded up to a whole one: where memory is dear, writing 256 KiB in
// small pages (64 faults) takes longer than a whole huge page, at the cost of
// up to 1.75 MiB of memory that is never written. A shorter tail stays in
// small pages.
PageMemory::PageMemory(std::size_t capacity) : capacity_(capacity) {
  if (capacity < kMapFrom) {
    data_ = new char[capacity == 0 ? 1 : capacity];
    return;
  }
  std::size_t length = (capacity + kPage - 1) / kPage * kPage;
  if (length % kHugePage >= kLongTail) {
    length = (length + kHugePage - 1) / kHugePage * kHugePage;
  }
  void* const mapped =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    throw std::bad_alloc();
  }
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) {
    munmap(mapped, aligned - start);
  }
  const std::uintptr_t end = start + length + kHugePage;
  if (end > aligned + length) {
    munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  }
  data_ = reinterpret_cast<char*>(aligned);
  mapped_ = length;
  if (const std::size_t whole = length / kHugePage * kHugePage; whole > 0) {
    // Only advice: without huge pages the block is the same, in small pages.
    madvise(data_, whole, MADV_HUGEPAGE);
  }
}

void PageMemory::Release() {
  if (mapped_ > 0) {
    munmap(data_, mapped_);
  } else {
    delete[] data_;
  }
  data_ = nullptr;
  capacity_ = 0;
  mapped_ = 0;
}

}  // namespace quorvel
