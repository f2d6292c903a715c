#pragma once
// Called once at program start, before the first large allocation.
//
// glibc hands every block above its mmap threshold (at most 32 MiB) straight back to the
// system when it is freed, and trims the heap top beyond 128 KiB. A camera picture's bitmap
// is larger than that, so every picture of an import would fault its pages in afresh, which
// on virtual machines costs several times the decode itself. From this call on, freed memory
// stays in the heap for the next picture.
void ReuseFreedMemory();
