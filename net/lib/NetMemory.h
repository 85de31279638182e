#pragma once
// The network library's allocation entries. Every block the library keeps
// comes from the game's memory pools through these and goes back through
// FreeMemoryThunk. Ordinary blocks go through a switchable hook (pool 0 at its
// low end, pool 3 while the library is being opened); the long-lived client
// objects use NetAllocClient directly.

typedef void *(*NetAllocHook)(int size);

// Forwards to the current hook; null when the pool has no room.
void *NetAlloc(int size);
// bMalloc with flags 8 (pool 0, low end): the hook's normal value.
void *NetAllocDefault(int size);
// bMalloc with flags 11 (pool 3, low end): blocks made while the library opens.
// Without a pool 3 the block comes from pool 0 at its low end.
void *NetAllocOpening(int size);
// bMalloc with flags 0 (pool 0, high end): lobby client records, sorted lists,
// hash indexes, the ping table and the sort's large working arrays.
void *NetAllocClient(int size);

// The hook NetAlloc forwards to; null restores NetAllocDefault.
void NetSetAllocHook(NetAllocHook hook);
NetAllocHook NetGetAllocHook();

// Frees a block of the base memory pools; null is ignored.
void FreeMemoryThunk(void *block);

// Clears a block in a way the compiler keeps (for passwords before the block is freed or left).
void NetWipeMemory(void *block, int size);
