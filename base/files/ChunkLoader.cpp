#include "base/files/ChunkLoader.h"

#include "base/core/PrintChannels.h"
#include "base/files/ChunkLoaderLinks.h"

#include <new>

// The registry lives in zero-initialised storage so that static ChunkLoader
// objects of any translation unit can register before main.
static ChunkLoader *gChunkLoaderBuckets[CHUNK_LOADER_BUCKETS];
static uint8_t gChunkLoaderBucketCounts[CHUNK_LOADER_BUCKETS];
static bool gChunkRefreshDeferred;
static const ChunkLoaderRow *gTableRows;
static int gTableRowCount;

static const int UNLOAD_RING_SIZE = 64;
static const int UNLOAD_MARKS = 256; // chunks noted for a release walk
static const int MAX_UNLOAD_BATCH_STATS = 64;
static int gLastUnloadBatches[MAX_UNLOAD_BATCH_STATS];
static int gLastUnloadBatchCount;

ChunkLoader::ChunkLoader(uint32_t id, ChunkLoaderFunction load, ChunkLoaderFunction unload)
    : Next(nullptr), ID(id), Load(load), Unload(unload)
{
    int bucket = bGetChunkLoaderBucket(id);
    Next = gChunkLoaderBuckets[bucket];
    gChunkLoaderBuckets[bucket] = this;
    gChunkLoaderBucketCounts[bucket]++;
}

// Zero-initialised like the registry, so registrations of any translation unit may use it.
alignas(ChunkLoader) static unsigned char gRowRecords[CHUNK_LOADER_ROW_RECORDS][sizeof(ChunkLoader)];
static int gRowRecordCount;

int bRegisterChunkLoaderRows(const ChunkLoaderRow *rows, int count)
{
    int registered = 0;
    for (int i = 0; rows != nullptr && i < count && gRowRecordCount < CHUNK_LOADER_ROW_RECORDS; i++)
    {
        new (gRowRecords[gRowRecordCount++]) ChunkLoader(rows[i].ID, rows[i].Load, rows[i].Unload);
        registered++;
    }
    return registered;
}

ChunkLoaderRowRegistration::ChunkLoaderRowRegistration(const ChunkLoaderRow *rows, int count)
    : Registered(bRegisterChunkLoaderRows(rows, count))
{
}

ChunkLoader *bFindChunkLoader(uint32_t id)
{
    for (ChunkLoader *loader = gChunkLoaderBuckets[bGetChunkLoaderBucket(id)]; loader != nullptr;
         loader = loader->Next)
        if (loader->ID == id)
            return loader;
    return nullptr;
}

void bSetChunkLoaderTable(const ChunkLoaderRow *rows, int count)
{
    gTableRows = count > 0 ? rows : nullptr;
    gTableRowCount = rows != nullptr && count > 0 ? count : 0;
}

const ChunkLoaderRow *bFindChunkLoaderRow(uint32_t id)
{
    for (int i = 0; i < gTableRowCount; i++)
        if (gTableRows[i].ID == id)
            return &gTableRows[i];
    return nullptr;
}

// Padding takes and releases only itself; the walks skip it before asking.
static int LoadPaddingChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_NULL ? 1 : 0;
}

static ChunkLoader gPaddingChunkLoader(BCHUNK_NULL, LoadPaddingChunk, LoadPaddingChunk);

int LoadChunk(bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    if (id == BCHUNK_NULL)
        return 1;
    ChunkLoader *loader = bFindChunkLoader(id);
    if (loader != nullptr)
        return loader->Load(chunk);
    const ChunkLoaderRow *row = bFindChunkLoaderRow(id);
    return row != nullptr && row->Load(chunk) != 0 ? 1 : 0;
}

// Releases one chunk through its registered unloader or the table; false when
// nobody released it.
static bool UnloadChunk(bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    if (id == BCHUNK_NULL)
        return true;
    ChunkLoader *loader = bFindChunkLoader(id);
    if (loader != nullptr)
        return loader->Unload(chunk) != 0;
    const ChunkLoaderRow *row = bFindChunkLoaderRow(id);
    return row != nullptr && row->Unload(chunk) != 0;
}

// True when a registration or a table row owns the id (padding owns itself).
static bool HasChunkOwner(uint32_t id)
{
    return id == BCHUNK_NULL || bFindChunkLoader(id) != nullptr || bFindChunkLoaderRow(id) != nullptr;
}

static const char *BufferName(const char *name)
{
    return name != nullptr ? name : "(unnamed)";
}

// Reports a chunk tree that the walks refuse.
static void ReportBadTree(const char *operation, bChunkTreeCheck check, const char *name)
{
    SysPrintAlert("%s: refused %s: %s\n", operation, BufferName(name),
                  check == BCHUNK_TREE_TOO_DEEP ? "chunk tree nests too deep" : "chunk sizes do not fit the buffer");
}

// Reports a chunk that stopped a walk, with the buffer's name and the chunk's
// diagnostic name (its id).
static void ReportChunk(const char *operation, const char *what, const bChunk *chunk, const char *name)
{
    SysPrintAlert("%s: refused %s: %s %s\n", operation, BufferName(name), what, chunk->GetName());
}

// Releases the chunks of [start, end) from the last to the first: each pass
// walks to the current end, remembering the last 64 chunk addresses in a ring,
// releases those in reverse and makes the earliest of them the new end. One
// walk first notes every stride-th chunk (the stride 64, doubled, with every
// other note dropped, whenever the notes run out), and each pass starts from
// the note at or before its batch rather than from the start, so that a
// buffer of many chunks is not walked again for every batch. A chunk that
// nobody releases is reported and passed over; the result is then false.
static bool ReleaseChunks(uint8_t *start, uint8_t *end, const char *name)
{
    gLastUnloadBatchCount = 0;
    uint8_t *marks[UNLOAD_MARKS];
    int noted = 0;
    int stride = UNLOAD_RING_SIZE;
    int total = 0;
    for (uint8_t *p = start; p < end; p = (uint8_t *)((bChunk *)p)->GetNext(), total++)
    {
        if (total % stride != 0)
            continue;
        if (noted == UNLOAD_MARKS)
        {
            // total is a multiple of 2 * stride here: the kept notes stay every stride-th.
            for (int i = 0; i < UNLOAD_MARKS / 2; i++)
                marks[i] = marks[2 * i];
            noted = UNLOAD_MARKS / 2;
            stride *= 2;
        }
        marks[noted++] = p;
    }
    bool allReleased = true;
    int before = total; // chunks in [start, end)
    while (start < end)
    {
        const int first = before > UNLOAD_RING_SIZE ? before - UNLOAD_RING_SIZE : 0;
        const int fromIndex = first / stride * stride;
        uint8_t *from = marks[fromIndex / stride];
        bChunk *ring[UNLOAD_RING_SIZE];
        int count = 0;
        for (uint8_t *p = from; p < end; p = (uint8_t *)((bChunk *)p)->GetNext())
        {
            ring[count % UNLOAD_RING_SIZE] = (bChunk *)p;
            count++;
        }
        int n = count < UNLOAD_RING_SIZE ? count : UNLOAD_RING_SIZE;
        for (int i = count - 1; i >= count - n; i--)
        {
            bChunk *chunk = ring[i % UNLOAD_RING_SIZE];
            if (!UnloadChunk(chunk))
            {
                ReportChunk("UnloadChunks", "no unloader releases", chunk, name);
                allReleased = false;
            }
        }
        if (gLastUnloadBatchCount < MAX_UNLOAD_BATCH_STATS)
            gLastUnloadBatches[gLastUnloadBatchCount] = n;
        gLastUnloadBatchCount++;
        end = (uint8_t *)ring[(count - n) % UNLOAD_RING_SIZE];
        before = fromIndex + count - n;
    }
    return allReleased;
}

// A buffer is loaded whole or not at all. Every top-level id is matched with an
// owner before any chunk is offered, so damaged data with an unknown id reaches
// nobody; an owner that still refuses its chunk has the chunks before it
// released again, in reverse.
static const char *sLoadingChunksName;

const char *bLoadingChunksName()
{
    return sLoadingChunksName;
}

// Names the buffer for the loaders while its chunks are offered (loads may nest).
struct LoadingChunksScope
{
    explicit LoadingChunksScope(const char *name) : Outer(sLoadingChunksName) { sLoadingChunksName = name; }
    ~LoadingChunksScope() { sLoadingChunksName = Outer; }
    const char *Outer;
};

bool LoadChunks(bChunk *chunks, int size, const char *name)
{
    bChunkTreeCheck check = bCheckChunkTree(chunks, size, 0);
    if (check != BCHUNK_TREE_OK)
    {
        ReportBadTree("LoadChunks", check, name);
        return false;
    }
    uint8_t *start = (uint8_t *)chunks;
    uint8_t *end = start + size;
    for (uint8_t *p = start; p < end; p = (uint8_t *)((bChunk *)p)->GetNext())
    {
        if (!HasChunkOwner(((bChunk *)p)->GetID()))
        {
            ReportChunk("LoadChunks", "no loader takes", (bChunk *)p, name);
            return false;
        }
    }
    LoadingChunksScope naming(name);
    for (uint8_t *p = start; p < end; p = (uint8_t *)((bChunk *)p)->GetNext())
    {
        bChunk *chunk = (bChunk *)p;
        if (LoadChunk(chunk) == 0)
        {
            ReportChunk("LoadChunks", "its loader refused", chunk, name);
            ReleaseChunks(start, p, name);
            RefreshAfterChunkLoad();
            return false;
        }
    }
    RefreshAfterChunkLoad();
    return true;
}

bool UnloadChunks(bChunk *chunks, int size, const char *name)
{
    gLastUnloadBatchCount = 0;
    bChunkTreeCheck check = bCheckChunkTree(chunks, size, 0);
    if (check != BCHUNK_TREE_OK)
    {
        ReportBadTree("UnloadChunks", check, name);
        return false;
    }
    bool allReleased = ReleaseChunks((uint8_t *)chunks, (uint8_t *)chunks + size, name);
    RefreshAfterChunkLoad();
    return allReleased;
}

int bGetLastUnloadBatches(int *batches, int maxBatches)
{
    int stored = gLastUnloadBatchCount < MAX_UNLOAD_BATCH_STATS ? gLastUnloadBatchCount : MAX_UNLOAD_BATCH_STATS;
    for (int i = 0; i < stored && i < maxBatches; i++)
        batches[i] = gLastUnloadBatches[i];
    return gLastUnloadBatchCount;
}

void RefreshAfterChunkLoad()
{
    if (gChunkRefreshDeferred)
        return;
    gChunkLoaderLinks.RefreshAfterLoad();
}

void SetChunkRefreshDeferred(bool deferred)
{
    gChunkRefreshDeferred = deferred;
}

bool IsChunkRefreshDeferred()
{
    return gChunkRefreshDeferred;
}

// Bundles are loaded in place. The re-lay measure and check passes that once
// decided whether to copy a bundle into a 128-byte-aligned buffer never find
// anything to copy, so only their depth limit remains, enforced (as a refusal)
// by the tree check of LoadChunks.
bool LoadResourceChunks(void **data, int *size, int allocationFlags, const char *name, bool *loaded)
{
    (void)allocationFlags;
    if (loaded != nullptr)
        *loaded = false;
    if (data == nullptr || size == nullptr || *data == nullptr || *size == 0)
        return false;
    bool taken = LoadChunks((bChunk *)*data, *size, name);
    if (loaded != nullptr)
        *loaded = taken;
    return false;
}
