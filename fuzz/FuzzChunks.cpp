// Fuzz target: the chunk-tree walks. Any input is checked as a tree and handed to
// LoadChunks and UnloadChunks, whose owners here are a stand-in table of 36
// slots and two registered handlers: a malformed tree must reach no owner, a
// well-formed one must offer its top-level chunks in order on load and in
// reverse on unload. A tree the check accepts is then re-laid (measured, copied
// into a buffer of exactly the measured size, checked again) and cleared, none
// of which may fault.
#include "base/bBreak.h"
#include "base/files/ChunkLoader.h"
#include "base/files/ChunkLoaderTable.h"
#include "base/files/bChunk.h"

#include <cstdlib>
#include <vector>

static void IgnoreBreak(const char *)
{
}

// The chunks the owners saw, in the order they saw them.
static std::vector<const bChunk *> gLoaded;
static std::vector<const bChunk *> gUnloaded;
static int gRefreshes;

// Ids the registered handlers take; REGISTERED_SLOT_ID would also match table slot 5.
static const uint32_t REGISTERED_ID = 0x80000077u;
static const uint32_t REGISTERED_SLOT_ID = 0x00000005u;

// Stand-in slot owners: slot k owns the ids whose low byte is k modulo 40, so ids
// with a remainder of 36 to 39 have no owner at all.
static int OwningSlot(uint32_t id)
{
    return (int)((id & 0xFF) % 40);
}

template <int Slot> static int TableLoad(bChunk *chunk)
{
    if (OwningSlot(chunk->GetID()) != Slot)
        return 0;
    // A registered id never reaches the table.
    if (chunk->GetID() == REGISTERED_ID || chunk->GetID() == REGISTERED_SLOT_ID || chunk->GetID() == 0)
        std::abort();
    gLoaded.push_back(chunk);
    return 1;
}

template <int Slot> static int TableUnload(bChunk *chunk)
{
    if (OwningSlot(chunk->GetID()) != Slot)
        return 0;
    if (chunk->GetID() == REGISTERED_ID || chunk->GetID() == REGISTERED_SLOT_ID || chunk->GetID() == 0)
        std::abort();
    gUnloaded.push_back(chunk);
    return 1;
}

static int RegisteredLoad(bChunk *chunk)
{
    gLoaded.push_back(chunk);
    return 1;
}

static int RegisteredUnload(bChunk *chunk)
{
    gUnloaded.push_back(chunk);
    return 1;
}

static ChunkLoader gRegistered(REGISTERED_ID, RegisteredLoad, RegisteredUnload);
static ChunkLoader gRegisteredOverSlot(REGISTERED_SLOT_ID, RegisteredLoad, RegisteredUnload);

#define SLOTS_0_9(F, b) F<b + 0>, F<b + 1>, F<b + 2>, F<b + 3>, F<b + 4>, F<b + 5>, F<b + 6>, F<b + 7>, F<b + 8>, F<b + 9>
const ChunkLoaderFunction ChunkLoaderTableLoaders[CHUNK_LOADER_TABLE_SIZE] = {
    SLOTS_0_9(TableLoad, 0), SLOTS_0_9(TableLoad, 10), SLOTS_0_9(TableLoad, 20),
    TableLoad<30>, TableLoad<31>, TableLoad<32>, TableLoad<33>, TableLoad<34>, TableLoad<35>,
};
const ChunkLoaderFunction ChunkLoaderTableUnloaders[CHUNK_LOADER_TABLE_SIZE] = {
    SLOTS_0_9(TableUnload, 0), SLOTS_0_9(TableUnload, 10), SLOTS_0_9(TableUnload, 20),
    TableUnload<30>, TableUnload<31>, TableUnload<32>, TableUnload<33>, TableUnload<34>, TableUnload<35>,
};

// The render side of RefreshAfterChunkLoad: only counted.
bool eIsTextureChanged()
{
    return false;
}

void eRefreshFixedTextureLookups()
{
}

void eRefreshCachedTextures()
{
    gRefreshes++;
}

// Loads and unloads the buffer through the walks and checks what the owners saw.
static void CheckLoaderWalks(uint8_t *data, int n, bool wellFormed)
{
    gLoaded.clear();
    gUnloaded.clear();
    gRefreshes = 0;
    bool loaded = LoadChunks((bChunk *)data, n, "fuzz");
    bool unloaded = UnloadChunks((bChunk *)data, n, "fuzz");
    if (!wellFormed)
    {
        if (loaded || unloaded || !gLoaded.empty() || !gUnloaded.empty() || gRefreshes != 0)
            std::abort();
        return;
    }
    std::vector<const bChunk *> expected;
    bool allOwned = true;
    for (const uint8_t *p = data; p < data + n; p = (const uint8_t *)((const bChunk *)p)->GetNext())
    {
        const bChunk *chunk = (const bChunk *)p;
        uint32_t id = chunk->GetID();
        if (id == 0)
            continue;
        if (id != REGISTERED_ID && id != REGISTERED_SLOT_ID && OwningSlot(id) >= CHUNK_LOADER_TABLE_SIZE)
        {
            allOwned = false;
            continue;
        }
        expected.push_back(chunk);
    }
    if (loaded != allOwned || unloaded != allOwned || gLoaded != expected || gRefreshes != 2)
        std::abort();
    if (gUnloaded.size() != expected.size())
        std::abort();
    for (size_t i = 0; i < expected.size(); i++)
        if (gUnloaded[i] != expected[expected.size() - 1 - i])
            std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialised = (bSetBreakHandler(IgnoreBreak), true);
    (void)initialised;
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> tree(data, data + size);
    const int n = (int)size;
    bChunkTreeCheck check = bCheckChunkTree(tree.data(), n);
    CheckLoaderWalks(tree.data(), n, check == BCHUNK_TREE_OK);
    if (check != BCHUNK_TREE_OK)
    {
        if (AlignChunks(0, (const bChunk *)tree.data(), n, nullptr, 0, 0, 0) != -1)
            std::abort();
        std::vector<uint8_t> before = tree;
        if (ClearChunks((bChunk *)tree.data(), n) || tree != before)
            std::abort();
        return 0;
    }
    bCountChunks(tree.data(), n);
    int measured = AlignChunks(0, (const bChunk *)tree.data(), n, nullptr, 0, 0, 0);
    if (measured < 0)
        std::abort();
    std::vector<uint8_t> copy(measured);
    if (AlignChunks(0, (const bChunk *)tree.data(), n, copy.data(), measured, 0, 0) != measured)
        std::abort();
    if (!bCheckChunks(copy.data(), measured))
        std::abort();
    if (AlignChunks(1, (const bChunk *)tree.data(), n, nullptr, 0, 8, 0) != 8)
        std::abort();
    if (!ClearChunks((bChunk *)tree.data(), n))
        std::abort();
    for (const uint8_t *p = tree.data(); p < tree.data() + n; p = (const uint8_t *)((const bChunk *)p)->GetNext())
        if (((const bChunk *)p)->GetID() != 0)
            std::abort();
    return 0;
}
