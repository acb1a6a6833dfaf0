/*
 * Tunes glibc's malloc: one function sets how much freed memory stays in the process, the other
 * gives it back on request.
 */
#include "engine/HeapMemory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bv {

#if defined(__GLIBC__)
namespace {

constexpr int HEAP_TRIM_THRESHOLD_BYTES = 16 * 1024 * 1024;

} // namespace
#endif

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    if (std::getenv("MALLOC_TRIM_THRESHOLD_") == nullptr) {
        // Setting this also stops glibc adjusting its thresholds by itself.
        mallopt(M_TRIM_THRESHOLD, HEAP_TRIM_THRESHOLD_BYTES);
    }
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace bv
