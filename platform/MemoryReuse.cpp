#include "MemoryReuse.h"

#include <cstdlib> // defines __GLIBC__ where glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReuseFreedMemory()
{
#if defined(__GLIBC__)
    // No block gets a mapping of its own, and up to this much free memory at the heap's top
    // is kept rather than returned.
    constexpr int kKeptTop = 512 * 1024 * 1024;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, kKeptTop);
#endif
}
