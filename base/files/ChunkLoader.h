// Chunk-loader dispatch: how a loaded chunk finds its owner. A chunk id is
// looked up first in the run-time registry (ChunkLoader records in 64 buckets,
// newest registration first) and otherwise in the fixed table of
// {id, load, unload} rows that the program installs at start-up
// (shell/loaders/ChunkLoaderTable.h). LoadChunks and UnloadChunks walk the top-level
// chunks of a buffer; containers go whole to their owner, which walks their
// children itself.
#pragma once

#include "base/files/bChunk.h"

#include <cstdint>

// A chunk handler, the one signature of every loader and unloader: non-zero
// when it took (or released) the chunk.
typedef int (*ChunkLoaderFunction)(bChunk *chunk);

// One row of the fixed table: the id and its handlers.
struct ChunkLoaderRow
{
    uint32_t ID;
    ChunkLoaderFunction Load;
    ChunkLoaderFunction Unload;
};

// Installs the fixed table (the rows stay the caller's for the whole run); ids
// without a run-time registration are looked up in it, first row first. Null
// or a count of 0 leaves no table.
void bSetChunkLoaderTable(const ChunkLoaderRow *rows, int count);
// The row of an id in the fixed table, or null.
const ChunkLoaderRow *bFindChunkLoaderRow(uint32_t id);

const int CHUNK_LOADER_BUCKETS = 64;

// One registration. Owners keep these as static objects for the whole run;
// constructing one registers it, and records are never removed.
class ChunkLoader
{
public:
    ChunkLoader(uint32_t id, ChunkLoaderFunction load, ChunkLoaderFunction unload);

    ChunkLoader *Next;
    uint32_t ID;
    ChunkLoaderFunction Load;
    ChunkLoaderFunction Unload;
};

// Registers rows of handlers before main: an owner whose ids have no row in the program's table
// keeps one of these as a static object in a file that every program linking the table links
// anyway (a file whose handler the table names), so a statically linked program cannot leave
// the registrations out. The records come from a fixed store of CHUNK_LOADER_ROW_RECORDS kept
// for the whole run; rows beyond it are not registered (Registered tells how many were).
const int CHUNK_LOADER_ROW_RECORDS = 64;

// Registers rows in the run-time registry, from the fixed store; returns how
// many were registered (rows beyond the store are not).
int bRegisterChunkLoaderRows(const ChunkLoaderRow *rows, int count);

class ChunkLoaderRowRegistration
{
public:
    ChunkLoaderRowRegistration(const ChunkLoaderRow *rows, int count);

    int Registered;
};

// The bucket of an id in the registry.
inline int bGetChunkLoaderBucket(uint32_t id)
{
    return (int)((id + id / 4096 + id / 64) & 63);
}

// The newest registration of an id, or null.
ChunkLoader *bFindChunkLoader(uint32_t id);

// Offers one chunk to its owner: 1 for padding, a registered handler's result,
// or 1 when its table row's loader took it; 0 when nobody did.
int LoadChunk(bChunk *chunk);

// Loads every top-level chunk of [chunks, chunks + size) in order, then runs
// RefreshAfterChunkLoad; true when every chunk was taken. A buffer is loaded
// whole or not at all: a malformed tree, or a chunk whose id no registration or
// table row owns, is refused before any chunk is offered; when an owner refuses
// its chunk, the chunks loaded before it are released again. Each refusal is
// reported on the alert channel with the buffer's name (the bundle's allocation
// name) and the chunk's diagnostic name, and the result is false.
bool LoadChunks(bChunk *chunks, int size, const char *name);
// The name of the buffer whose chunks LoadChunks is offering to their loaders, so that a loader
// can say where data it refuses came from; null outside such a load (or for an unnamed buffer).
const char *bLoadingChunksName();

// Releases every top-level chunk of the buffer from the last to the first,
// holding at most 64 chunk addresses at a time, then runs RefreshAfterChunkLoad.
// A malformed tree is refused (false, nothing released); a chunk that nobody
// releases is reported and passed over, and the result is false.
bool UnloadChunks(bChunk *chunks, int size, const char *name);

// The batch sizes of the last UnloadChunks call (a statistic for the tools and
// tests): copies up to maxBatches of them and returns how many there were.
int bGetLastUnloadBatches(int *batches, int maxBatches);

// After chunks come or go: runs the refresh link (gChunkLoaderLinks: the
// renderer refreshes its texture lookups), unless the refresh is deferred.
void RefreshAfterChunkLoad();

// The defer-refresh flag: the track streamer sets it around a batch of section
// loads and calls RefreshAfterChunkLoad once after the batch.
void SetChunkRefreshDeferred(bool deferred);
bool IsChunkRefreshDeferred();

// The load step of a bundle and of directly loaded track data: loads the chunks
// of *data in place (LoadChunks). Returns true only when it replaced the buffer
// (it never does: every tree is loaded where it lies), so *data and *size stay
// as they are. *loaded (when given) tells whether the chunks were taken; when
// they were not, nothing of the buffer stays loaded.
bool LoadResourceChunks(void **data, int *size, int allocationFlags, const char *name, bool *loaded = nullptr);
