// How the process keeps the memory it frees.
#pragma once

namespace quorvel {

// Keeps freed memory, large blocks included, with the process for reuse
// instead of handing it back to the system at once. A page's text runs to
// megabytes and extraction makes several such texts one after another; fresh
// pages from the system cost a fault each on first touch, reused ones don't.
// Call once at start-up, before any large allocation.
void KeepFreedMemoryForReuse();

}  // namespace quorvel
