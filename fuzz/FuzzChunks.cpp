// Fuzz target: the chunk-tree walks. Any input is checked as a tree and handed to
// LoadChunks and UnloadChunks, whose owners here are a fixed table of 37 rows
// (the last of which refuses every chunk it is offered) and two registered
// handlers: a malformed tree, or one with a top-level id nobody owns, must reach
// no owner; a well-formed one must offer its top-level chunks in order on load
// (releasing them again, last first, when an owner refuses one) and in reverse
// on unload. A tree the check accepts is then re-laid (measured, copied into a
// buffer of exactly the measured size, checked again) and cleared, none of
// which may fault. The game's own break handling stays in place: a walk that
// would stop the game ends the fuzz run. Every input is also the payload of the
// magazine and showcase scene chunks, whose look-ups must stay inside it.
#include "base/core/PrintChannels.h"
#include "base/files/ChunkLoader.h"
#include "base/files/bChunk.h"
#include "base/files/ChunkLoaderLinks.h"
#include "fe/career/MagazineSceneChunk.h"
#include "fe/career/ShowcaseSceneChunk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// The chunks the owners saw, in the order they saw them.
static std::vector<const bChunk *> gLoaded;
static std::vector<const bChunk *> gUnloaded;
static int gRefreshes;

// Ids the registered handlers take; REGISTERED_ROW_ID also has a table row.
static const uint32_t REGISTERED_ID = 0x80000077u;
static const uint32_t REGISTERED_ROW_ID = 0x00000005u;

// The table rows own the ids 1 to TABLE_ROWS; the last row refuses its chunks on load.
static const int TABLE_ROWS = 37;
static const uint32_t REFUSING_ROW_ID = (uint32_t)TABLE_ROWS;

static bool OwnedByTable(uint32_t id)
{
    return id >= 1 && id <= (uint32_t)TABLE_ROWS;
}

static int TableLoad(bChunk *chunk)
{
    // A registered id never reaches the table.
    if (chunk->GetID() == REGISTERED_ROW_ID || !OwnedByTable(chunk->GetID()))
        std::abort();
    if (chunk->GetID() == REFUSING_ROW_ID)
        return 0;
    gLoaded.push_back(chunk);
    return 1;
}

static int TableUnload(bChunk *chunk)
{
    if (chunk->GetID() == REGISTERED_ROW_ID || !OwnedByTable(chunk->GetID()))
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
static ChunkLoader gRegisteredOverRow(REGISTERED_ROW_ID, RegisteredLoad, RegisteredUnload);

static ChunkLoaderRow gTableRows[TABLE_ROWS];

// The refresh link of the walks: only counted.
static void CountRefresh()
{
    gRefreshes++;
}

static void Expect(bool condition)
{
    if (!condition)
        std::abort();
}

// Loads and unloads the buffer through the walks and checks what the owners saw.
static void CheckLoaderWalks(uint8_t *data, int n, bool wellFormed)
{
    gLoaded.clear();
    gUnloaded.clear();
    gRefreshes = 0;
    bool loaded = LoadChunks((bChunk *)data, n, "fuzz");
    if (!wellFormed)
    {
        bool unloaded = UnloadChunks((bChunk *)data, n, "fuzz");
        Expect(!loaded && !unloaded && gLoaded.empty() && gUnloaded.empty() && gRefreshes == 0);
        return;
    }
    // The owned chunks in order, and how many of them come before the first refusing one.
    std::vector<const bChunk *> owned;
    bool allOwned = true;
    size_t beforeRefusal = SIZE_MAX;
    for (const uint8_t *p = data; p < data + n; p = (const uint8_t *)((const bChunk *)p)->GetNext())
    {
        const bChunk *chunk = (const bChunk *)p;
        uint32_t id = chunk->GetID();
        if (id == 0)
            continue;
        if (id != REGISTERED_ID && id != REGISTERED_ROW_ID && !OwnedByTable(id))
        {
            allOwned = false;
            continue;
        }
        if (id == REFUSING_ROW_ID && beforeRefusal == SIZE_MAX)
            beforeRefusal = owned.size();
        if (id != REFUSING_ROW_ID)
            owned.push_back(chunk);
    }
    if (!allOwned)
    {
        Expect(!loaded && gLoaded.empty() && gUnloaded.empty() && gRefreshes == 0);
    }
    else if (beforeRefusal != SIZE_MAX)
    {
        // The load is undone: the chunks before the refused one, released last first.
        std::vector<const bChunk *> taken(owned.begin(), owned.begin() + beforeRefusal);
        std::vector<const bChunk *> released(taken.rbegin(), taken.rend());
        Expect(!loaded && gLoaded == taken && gUnloaded == released && gRefreshes == 1);
    }
    else
    {
        Expect(loaded && gLoaded == owned && gUnloaded.empty() && gRefreshes == 1);
    }
    // Unloading releases every owned chunk (refusing ones included) last first.
    gUnloaded.clear();
    gRefreshes = 0;
    bool unloaded = UnloadChunks((bChunk *)data, n, "fuzz");
    std::vector<const bChunk *> expected;
    for (const uint8_t *p = data; p < data + n; p = (const uint8_t *)((const bChunk *)p)->GetNext())
    {
        uint32_t id = ((const bChunk *)p)->GetID();
        if (id != 0 && (id == REGISTERED_ID || id == REGISTERED_ROW_ID || OwnedByTable(id)))
            expected.push_back((const bChunk *)p);
    }
    std::reverse(expected.begin(), expected.end());
    Expect(unloaded == allOwned && gUnloaded == expected && gRefreshes == 1);
}

// The input as the payload of each front-end scene chunk: whatever its counts, every look-up,
// index and variant pick must stay inside the payload, and a payload too short for its fixed
// tables must be kept as none.
static void CheckSceneChunks(const uint8_t *data, size_t size)
{
    std::vector<uint32_t> words((size + 8 + 3) / 4 + 1, 0);
    uint8_t *bytes = (uint8_t *)words.data();
    const uint32_t ids[2] = {BCHUNK_MAGAZINE_SCENE, BCHUNK_SHOWCASE_SCENE};
    uint32_t key = 0;
    if (size >= 4)
        memcpy(&key, data, 4);
    for (uint32_t id : ids)
    {
        const uint32_t length = (uint32_t)size;
        memcpy(bytes, &id, 4);
        memcpy(bytes + 4, &length, 4);
        memcpy(bytes + 8, data, size);
        bChunk *chunk = (bChunk *)bytes;
        const uint8_t *end = bytes + 8 + size;
        if (id == BCHUNK_MAGAZINE_SCENE)
        {
            Expect(MagazineSceneChunk::Load(chunk) == 1 && ShowcaseSceneChunk::Load(chunk) == 0);
            Expect(MagazineSceneChunk::Payload != nullptr || (MagazineSceneChunk::PoseCount == 0 &&
                                                              MagazineSceneChunk::BackdropCount == 0));
            Expect(size >= MAGAZINE_BACKDROPS_OFFSET || MagazineSceneChunk::Payload == nullptr);
            const MagazineBackdrop *backdrops[2] = {FindBackdrop(key), GetDefaultBackdrop()};
            for (const MagazineBackdrop *b : backdrops)
            {
                Expect(b == nullptr || (const uint8_t *)(b + 1) <= end);
                uint32_t picks[MAGAZINE_BACKDROP_PICKS];
                if (b != nullptr)
                    b->PickVariant(picks);
            }
            const MagazineCarPose *pose = FindMagazineCarPose(key);
            const MagazineEnvironmentMap *map = FindEnvironmentMap(key);
            Expect(pose == nullptr || (const uint8_t *)(pose + 1) <= end);
            Expect(map == nullptr || (const uint8_t *)(map + 1) <= end);
            Expect(MagazineSceneChunk::Unload(chunk) == 1 && MagazineSceneChunk::Payload == nullptr);
            continue;
        }
        Expect(ShowcaseSceneChunk::Load(chunk) == 1 && MagazineSceneChunk::Load(chunk) == 0);
        Expect(size >= SHOWCASE_SETS_OFFSET || ShowcaseSceneChunk::Payload == nullptr);
        const int indexes[4] = {-1, 0, ShowcaseSceneChunk::SetCount, (int)key};
        for (int index : indexes)
        {
            const ShowcaseSet *set = GetSetRecord(index);
            Expect(set == nullptr || (const uint8_t *)(set + 1) <= end);
            if (set == nullptr)
                continue;
            uint32_t out[SHOWCASE_SET_PICKS];
            set->PickVariant(out);
            set->NextVariant(out);
            out[3] = key;
            set->NextVariant(out);
        }
        const ShowcaseSet *found = FindSetRecord(key);
        const ShowcaseCamera *camera = FindCameraRecord(key);
        const ShowcasePose *pose = FindPoseRecord(key);
        Expect(found == nullptr || (const uint8_t *)(found + 1) <= end);
        Expect(camera == nullptr || (const uint8_t *)(camera + 1) <= end);
        Expect(pose == nullptr || (const uint8_t *)(pose + 1) <= end);
        Expect(ShowcaseSceneChunk::Unload(chunk) == 1 && ShowcaseSceneChunk::Payload == nullptr);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialised = false;
    if (!initialised)
    {
        // The walks report every refusal; a fuzz run prints nothing per input.
        SysEnablePrintDevice(PRINT_DEV_CONSOLE, false);
        for (int i = 0; i < TABLE_ROWS; i++)
            gTableRows[i] = {(uint32_t)(i + 1), TableLoad, TableUnload};
        bSetChunkLoaderTable(gTableRows, TABLE_ROWS);
        gChunkLoaderLinks.RefreshAfterLoad = CountRefresh;
        initialised = true;
    }
    if (size > (1u << 20))
        return 0;
    CheckSceneChunks(data, size);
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
