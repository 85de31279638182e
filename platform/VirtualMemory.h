// Address-space reservation and page commitment for the memory pools, and the
// pointer probe used by the formatter. The base library reserves one large range
// at start and commits pages of it as the pools grow.
#pragma once

#include <cstddef>
#include <cstdint>

// Size of one page of the platform (the unit of commit and decommit).
size_t PlatformPageSize();

// Reserves size bytes of address space with no access. Returns null on failure.
void *PlatformReserveAddressRange(size_t size);

// Makes [memory, memory + size) readable and writable; both page-aligned.
// Returns false when the system refuses.
bool PlatformCommitMemory(void *memory, size_t size);

// Returns the pages to the system and makes the range inaccessible again; the
// range stays reserved.
void PlatformDecommitMemory(void *memory, size_t size);

// True when the byte at memory can be read by this process. Reserved ranges
// (their committed pages), the calling thread's stack in use, the program's own
// image and the break heap are answered without a system call; any other
// address is probed through the system.
bool PlatformIsPointerReadable(const void *memory);

// The process's address-space limit (ulimit -v) in bytes, 0 when there is none.
uint64_t PlatformAddressSpaceLimit();

// Bytes of address space the process has mapped now (reserved ranges included).
uint64_t PlatformAddressSpaceInUse();

// Under an address-space limit, keeps the C heap from reserving a 64 MiB range
// for each thread that allocates (the system's allocator does so for up to
// eight per processor): every thread then shares two heaps. Nothing without a
// limit. Called at start, before any thread is made.
void PlatformFitHeapsToAddressSpaceLimit();
