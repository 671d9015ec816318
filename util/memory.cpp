#include "util/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace quorvel {
namespace {

// Blocks below this size come from the heap, which keeps them when freed;
// bigger ones are mapped afresh and unmapped on release. The allocator takes
// no more than 32 MiB here.
constexpr int kMapThreshold = 32 << 20;
// Free memory at the top of the heap beyond this goes back to the system.
constexpr int kTrimThreshold = 1 << 30;
// The heap grows by this much at once: room for the texts of a large page
// and their copies, address space only until it is touched.
constexpr int kHeapReserve = 256 << 20;
constexpr std::uintptr_t kHugePage = 2 << 20;

// Asks for huge pages in the heap's reserve. The first touch of a fresh page
// costs a fault, and on some virtual machines a dear one; a huge page takes
// one fault where small pages take 512. Where the system gives no huge pages
// on request, or the heap cannot grow in place, nothing changes.
void AdviseHugePagesForHeap() {
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // Any block the heap cannot hold grows it by the reserve. Volatile: a
  // block that is freed unused could otherwise be left out altogether.
  void* volatile reserve = std::malloc(kMapThreshold / 2);
  const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::free(reserve);
  const std::uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
  if (after > start + kHugePage) {
    madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
  }
}

}  // namespace

void KeepFreedMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_TOP_PAD, kHeapReserve);
  AdviseHugePagesForHeap();
}

}  // namespace quorvel
