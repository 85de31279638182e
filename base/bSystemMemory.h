// The system memory of the memory pools. At first use the base library reserves
// one address range of B_SYSTEM_ARENA_SIZE bytes (no pages committed; under an
// address-space limit at most a quarter of the limit, and where the system
// refuses, the largest of 2 GiB, 1 GiB, ... 256 MiB it grants) and hands out page-rounded pieces of it as the pools grow; pages are
// committed on allocation and returned to the system on free, after a bounded
// stay in a cache of recently freed pieces (bSystemFree). An uncommitted page
// separates every two pieces, so no two pieces are ever adjacent. Because
// everything the pools hold lies in this one range, a 32-bit offset into it names any pool memory
// (see bRef32.h). The first B_SYSTEM_ARENA_GUARD bytes are never handed out, so
// offset 0 can mean null.
#pragma once

#include <cstddef>
#include <cstdint>

#define B_SYSTEM_ARENA_SIZE (4ull << 30)
#define B_SYSTEM_ARENA_SMALLEST (256ull << 20)
#define B_SYSTEM_ARENA_GUARD (64u << 10)
#define B_SYSTEM_CACHE_PIECES 512
#define B_SYSTEM_CACHE_BYTES (64u << 20)

// Start of the reserved range (reserved on first call; stops the program when the
// system refuses the reservation).
char *bSystemArenaBase();

// Size of the reserved range.
size_t bSystemArenaSize();

// True when memory lies inside the reserved range.
bool bSystemArenaContains(const void *memory);

// Takes *size bytes, rounded up to whole pages (the rounded size is written back),
// from the range and commits them. Returns null when the range is exhausted or the
// system refuses the pages.
void *bSystemAlloc(size_t *size);

// Returns a piece taken by bSystemAlloc (same rounded size) to the range.
// Recently freed pieces stay committed, up to B_SYSTEM_CACHE_PIECES pieces and
// B_SYSTEM_CACHE_BYTES bytes (the oldest go first), and serve the next requests
// of their size (or up to half of it) without a page fault; larger pieces go
// back to the system at once.
void bSystemFree(void *memory, size_t size);

// Gives the committed pieces kept by bSystemFree back to the system.
void bSystemTrim();

// Bytes of freed pieces kept committed for reuse.
size_t bSystemBytesCached();

// Caps the bytes bSystemAlloc may have outstanding (0: no cap beyond the range);
// tests use it to simulate an exhausted heap. Returns the old cap.
size_t bSystemSetLimit(size_t bytes);

// Bytes currently taken from the range.
size_t bSystemBytesInUse();
