#include "util/memory.h"

#include <malloc.h>

namespace quorvel {
namespace {

// Blocks below this size come from the heap, which keeps them when freed;
// bigger ones are mapped afresh and unmapped on release.
constexpr int kMapThreshold = 512 << 20;
// Free memory at the top of the heap beyond this goes back to the system.
constexpr int kTrimThreshold = 1 << 30;

}  // namespace

void KeepFreedMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace quorvel
